#pragma once

#include "domain/models/payment_made_model.h"
#include "ui/billing/billing_tabs/billing_row_delegate.h"

// A payment row: the paid invoice's number, the amount and the kind of
// method; the paid date, the status and the download button.
class PaymentRowDelegate : public BillingRowDelegate<PaymentMadeModel> {
    Q_OBJECT
public:
    using BillingRowDelegate::BillingRowDelegate;
    int rowHeight() const override { return 80; }
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;
};
