#include "ui/billing/billing_tabs/payments_made_tab.h"

#include "ui/billing/billing_tabs/billing_rows.h"
#include "ui/billing/billing_tabs/payment_row_delegate.h"

#include <QPointer>
#include <QTimer>

PaymentsMadeTab::PaymentsMadeTab(const Streams& streams, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("PaymentsMadeTab"));
    auto* delegate = new PaymentRowDelegate([this](int row) { return rowAt(row); }, this);
    buildList(this, streams, delegate, [](const PaymentMadeModel& payment) { return BillingRows::invoiceTitle(payment.invoice.number); });
    connect(list_, &RowListView::buttonClicked, this,
            [this](int row, int buttonId, const QRect&) { pressButton(row, buttonId); });
    connect(list_, &RowListView::reachedEnd, this, [this] {
        if (actions_.more) actions_.more();
    });
}

void PaymentsMadeTab::pressButton(int row, int buttonId)
{
    const PaymentMadeModel* payment = rowAt(row);
    if (!payment) return;
    const PaymentMadeModel copy = *payment;
    if (buttonId == static_cast<int>(BillingRowButton::download) && actions_.download) actions_.download(copy);
}

void PaymentsMadeTab::askMoreIfShort()
{
    if (!isVisible() || !list_->isVisible() || listScrolls()) return;
    if (actions_.mayHaveMore && actions_.mayHaveMore() && actions_.more) actions_.more();
}

void PaymentsMadeTab::rowsChanged()
{
    // Once the rows are laid out.
    QPointer<PaymentsMadeTab> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->askMoreIfShort();
    });
}

void PaymentsMadeTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rowsChanged();
}

void PaymentsMadeTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rowsChanged();
}
