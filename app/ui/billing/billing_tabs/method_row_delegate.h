#pragma once

#include "domain/models/payment_method_model.h"
#include "ui/billing/billing_tabs/billing_row_delegate.h"

// A stored method: badge, "**** " and the last digits, the holder, the
// recurrent pill, and the menu button.
class MethodRowDelegate : public BillingRowDelegate<PaymentMethodModel> {
    Q_OBJECT
public:
    using BillingRowDelegate::BillingRowDelegate;
    int rowHeight() const override { return 80; }
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;
};
