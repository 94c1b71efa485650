#pragma once

#include "domain/models/invoice_model.h"
#include "ui/billing/billing_tabs/billing_row_delegate.h"

// An invoice row: document icon, number and total, due date, and the pay
// pill (open invoices) or the status, and the download button.
class InvoiceRowDelegate : public BillingRowDelegate<InvoiceModel> {
    Q_OBJECT
public:
    using BillingRowDelegate::BillingRowDelegate;
    int rowHeight() const override { return 68; }
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;
};
