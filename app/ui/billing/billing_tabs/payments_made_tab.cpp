/*
 * Builds the list of payments and turns its events into calls of the actions. A press on a row's
 * download button reaches pressButton, which hands that row's payment to the download action. The
 * list is built first, because the signal connection and the paging need it.
 */
#include "ui/billing/billing_tabs/payments_made_tab.h"

#include "ui/billing/billing_tabs/billing_rows.h"
#include "ui/billing/billing_tabs/payment_row_delegate.h"

PaymentsMadeTab::PaymentsMadeTab(const Streams& streams, Actions actions, QWidget* parent)
    : PagedBillingTab(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("PaymentsMadeTab"));
    auto* delegate = new PaymentRowDelegate([this](int row) { return rowAt(row); }, this);
    buildList(this, streams, delegate, [](const PaymentMadeModel& payment) { return BillingRows::invoiceTitle(payment.invoice.number); });
    connect(list_, &RowListView::buttonClicked, this,
            [this](int row, int buttonId, const QRect&) { pressButton(row, buttonId); });
    followPaging(list_, actions_.more, actions_.mayHaveMore);
}

void PaymentsMadeTab::pressButton(int row, int buttonId)
{
    const PaymentMadeModel* payment = rowAt(row);
    if (!payment) return;
    // The action gets a copy, so its payment stays valid even if the rows change while it runs.
    const PaymentMadeModel copy = *payment;
    if (buttonId == static_cast<int>(BillingRowButton::download) && actions_.download) actions_.download(copy);
}
