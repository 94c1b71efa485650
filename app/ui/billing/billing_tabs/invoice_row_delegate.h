#pragma once

#include "domain/models/invoice_model.h"
#include "ui/billing/billing_tabs/billing_row_delegate.h"

#include <functional>

// An invoice row: document icon, number and total, due date, and the pay
// pill (payable invoices) or the status (an open invoice whose payment is
// pending shows "PENDING"), and the download button.
class InvoiceRowDelegate : public BillingRowDelegate<InvoiceModel> {
    Q_OBJECT
public:
    using BillingRowDelegate::BillingRowDelegate;
    // Which invoices offer the pay pill; by default the open ones.
    void setPayable(std::function<bool(const InvoiceModel&)> payable) { payable_ = std::move(payable); }
    int rowHeight() const override { return 68; }
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;

private:
    bool payable(const InvoiceModel& invoice) const
    {
        return payable_ ? payable_(invoice) : invoice.status == InvoiceStatus::OPEN;
    }

    std::function<bool(const InvoiceModel&)> payable_;
};
