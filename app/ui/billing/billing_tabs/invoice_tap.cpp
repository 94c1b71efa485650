/*
 * Connects the invoice list to the caller's actions. The delegate fetches rows and the pay rule
 * from this tab, and button clicks return through `pressButton`, so drawing and clicking follow
 * one `payable` rule.
 */
#include "ui/billing/billing_tabs/invoice_tap.h"

#include "ui/billing/billing_tabs/billing_rows.h"
#include "ui/billing/billing_tabs/invoice_row_delegate.h"

InvoiceTap::InvoiceTap(const Streams& streams, Actions actions, QWidget* parent)
    : PagedBillingTab(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("InvoiceTap"));
    auto* delegate = new InvoiceRowDelegate([this](int row) { return rowAt(row); }, this);
    delegate->setPayable([this](const InvoiceModel& invoice) { return payable(invoice); });
    // The list has to be built before the lines below, which connect to `list_` and hand it to the
    // paging code.
    buildList(this, streams, delegate, [](const InvoiceModel& invoice) { return BillingRows::invoiceTitle(invoice.number); });
    connect(list_, &RowListView::buttonClicked, this,
            [this](int row, int buttonId, const QRect&) { pressButton(row, buttonId); });
    followPaging(list_, actions_.more, actions_.mayHaveMore);
}

void InvoiceTap::pressButton(int row, int buttonId)
{
    const InvoiceModel* invoice = rowAt(row);
    if (!invoice) return;
    // The action gets a copy, so it stays valid even if the action changes the rows.
    const InvoiceModel copy = *invoice;
    // The rule is asked again at the click, as the answer may have changed since the row was
    // painted; a refused pay click does nothing.
    if (buttonId == static_cast<int>(BillingRowButton::pay) && actions_.pay && payable(copy)) actions_.pay(copy);
    else if (buttonId == static_cast<int>(BillingRowButton::download) && actions_.download) actions_.download(copy);
}

bool InvoiceTap::payable(const InvoiceModel& invoice) const
{
    return actions_.payable ? actions_.payable(invoice) : invoice.status == InvoiceStatus::OPEN;
}
