#include "ui/billing/billing_tabs/invoice_tap.h"

#include "ui/billing/billing_tabs/billing_rows.h"
#include "ui/billing/billing_tabs/invoice_row_delegate.h"

#include <QPointer>
#include <QTimer>

InvoiceTap::InvoiceTap(const Streams& streams, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("InvoiceTap"));
    auto* delegate = new InvoiceRowDelegate([this](int row) { return rowAt(row); }, this);
    buildList(this, streams, delegate, [](const InvoiceModel& invoice) { return BillingRows::invoiceTitle(invoice.number); });
    connect(list_, &RowListView::buttonClicked, this,
            [this](int row, int buttonId, const QRect&) { pressButton(row, buttonId); });
    connect(list_, &RowListView::reachedEnd, this, [this] {
        if (actions_.more) actions_.more();
    });
}

void InvoiceTap::pressButton(int row, int buttonId)
{
    const InvoiceModel* invoice = rowAt(row);
    if (!invoice) return;
    const InvoiceModel copy = *invoice;
    if (buttonId == static_cast<int>(BillingRowButton::pay) && actions_.pay) actions_.pay(copy);
    else if (buttonId == static_cast<int>(BillingRowButton::download) && actions_.download) actions_.download(copy);
}

void InvoiceTap::askMoreIfShort()
{
    if (!isVisible() || !list_->isVisible() || listScrolls()) return;
    if (actions_.mayHaveMore && actions_.mayHaveMore() && actions_.more) actions_.more();
}

void InvoiceTap::rowsChanged()
{
    // Once the rows are laid out.
    QPointer<InvoiceTap> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->askMoreIfShort();
    });
}

void InvoiceTap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rowsChanged();
}

void InvoiceTap::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rowsChanged();
}
