/*
 * Builds the billing screen: a header with the balance, a tab bar with a refresh button, and a
 * stack of three list tabs fed by the bloc's streams. Actions go from the tabs through callbacks
 * to the bloc or to a page pushed on top, and results come back as stream events. The tabs listen
 * to their lists, the page itself to the balance, the downloaded files and the error messages. The
 * constructor hands the streams to the tabs before it starts the first load, and the destructor
 * ends the page's own subscriptions.
 */
#include "ui/billing/billing_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/desktop/desktop_refresh_button.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/billing/billing_tabs/invoice_tap.h"
#include "ui/billing/billing_tabs/payments_made_tab.h"
#include "ui/billing/billing_tabs/payments_methods_tab.h"
#include "ui/billing/billing_view_parts.h"
#include "ui/billing/new_payment/payment_page.h"
#include "ui/billing/new_payment_method/new_payment_method_page.h"
#include "ui/call_history/call_history_view_parts.h"
#include "ui/call_history/call_tabs_bar.h"
#include "ui/call_history/tab_controller.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/desktop_launcher.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Follows the pointer at each call, so texts come from the strings current at that moment; it must
// be set before the page is built.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The dollar sign before the balance.
class DollarIcon : public QWidget {
public:
    explicit DollarIcon(QWidget* parent) : QWidget(parent) { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BillingViewParts::dollarGlyph().paint(p, QRectF(rect()), QuorvixColorsX::colors(this).primary);
    }
};

}  // namespace

BillingPage::BillingPage(QWidget* parent) : QWidget(parent), StateWithBloC<BillingBloC>("BillingPageState")
{
    setObjectName(QStringLiteral("BillingPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DesktopPageBar(this));

    // The title on the left, the balance due on the right.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 6, 20, 10);
    headerRow->setSpacing(4);
    TXText::Style titleStyle;
    titleStyle.size = 18;
    titleStyle.bold = true;
    title_ = new TXText(QString(), titleStyle, header);
    headerRow->addWidget(title_, 1);
    headerRow->addWidget(new DollarIcon(header), 0, Qt::AlignVCenter);
    auto* balanceColumn = new QVBoxLayout();
    balanceColumn->setSpacing(0);
    TXText::Style labelStyle;
    labelStyle.size = 14;
    labelStyle.themeColor = &QuorvixColors::primary;
    labelStyle.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    balanceLabel_ = new TXText(QString(), labelStyle, header);
    // Copied after the label style is complete, so size and alignment carry over and just colour
    // and weight differ.
    TXText::Style amountStyle = labelStyle;
    amountStyle.themeColor = &QuorvixColors::warning;
    amountStyle.weight = 600;
    // Empty until a figure the service gave arrives.
    balance_ = new TXText(QString(), amountStyle, header);
    balance_->setObjectName(QStringLiteral("balanceDue"));
    balanceColumn->addWidget(balanceLabel_);
    balanceColumn->addWidget(balance_);
    headerRow->addLayout(balanceColumn);
    column->addWidget(header);

    // The tabs, with the refresh of the tab shown beside them.
    tabs_ = new TabController(3, 0, this);
    auto* tabsRow = new QHBoxLayout();
    tabsRow->setContentsMargins(12, 0, 12, 0);
    // The order here sets the tab index: 0 invoices, 1 payments, 2 methods. The pages added to
    // stack_ and the cases of refreshCurrentTab() must keep it, or a tab would show or refresh
    // another tab's list.
    tabsBar_ = new CallTabsBar(tabs_,
                               {{[] { return strings().invoices(); }},
                                {[] { return strings().paymentsMade(); }},
                                {[] { return strings().paymentsMethods(); }}},
                               nullptr, this);
    tabsRow->addWidget(tabsBar_, 1);
    // The bloc's refresh calls take a done callback; futureOf() supplies it, and its result is
    // what the button gets.
    refresh_ = new DesktopRefreshButton(
        [this] {
            return CallHistoryViewParts::futureOf([this](std::function<void()> done) { refreshCurrentTab(done); });
        },
        this);
    tabsRow->addWidget(refresh_, 0, Qt::AlignVCenter);
    column->addLayout(tabsRow);

    stack_ = new QStackedWidget(this);
    BillingBloC& b = *bloc;
    invoiceTab_ = new InvoiceTap({b.invoicesStream(), b.invoiceFullScreenLoadingStream(), b.invoiceLoadingStream(),
                                  b.invoicesFailureStream()},
                                 {[this](const InvoiceModel& i) { downloadInvoice(i); },
                                  [this](const InvoiceModel& i) { payInvoice(i); },
                                  [this] { bloc->getInvoices(false, true); },
                                  [this] { return bloc->invoicesMayHaveMore(); },
                                  [this](const InvoiceModel& i) { return bloc->invoicePayable(i); }},
                                 stack_);
    paymentsTab_ =
        new PaymentsMadeTab({b.paymentsMadeStream(), b.paymentsFullScreenLoadingStream(), b.paymentsLoadingStream(),
                             b.paymentsFailureStream()},
                            {[this](const PaymentMadeModel& p) { downloadPayment(p); },
                             [this] { bloc->getPaymentsMade(false, true); },
                             [this] { return bloc->paymentsMayHaveMore(); }},
                            stack_);
    // The third stream is the paging one, where the other two tabs pass a loading stream of the
    // bloc.
    methodsTab_ = new PaymentsMethodsTab(
        {b.paymentsMethodStream(), b.paymentsMethodLoadingStream(), noMethodPaging_, b.paymentsMethodFailureStream()},
        {[this](const QString& id) { bloc->deletePaymentMethod(id); },
         [this](const QString& id) { bloc->doRecurrentPaymentMethod(id); },
         [this](const QString& id) { bloc->stopRecurrentPaymentMethod(id); }, [this] { addCard(); }},
        stack_);
    stack_->addWidget(invoiceTab_);
    stack_->addWidget(paymentsTab_);
    stack_->addWidget(methodsTab_);
    column->addWidget(stack_, 1);
    // No first call is needed: the controller starts at 0, and QStackedWidget shows the first
    // widget added to it.
    connect(tabs_, &TabController::indexChanged, this, [this](int index) { stack_->setCurrentIndex(index); });
    // Writes to the title and both balance texts, so it has to come after they are created.
    retext();

    bloc->loadInitialData();
    // Both listeners ignore the event's value and let showBalance() read the two streams, so it
    // does not matter which of them fires first.
    balanceSub_ = bloc->balanceDueStream().listen([this](const std::optional<double>&) { showBalance(); });
    balanceFailureSub_ = bloc->invoicesFailureStream().listen([this](const std::optional<AppError>&) { showBalance(); });
    // An empty path means there is no file to open. Both download streams share this listener, as
    // only the path matters.
    const auto openDownloaded = [this](const QString& path) {
        if (!path.isEmpty()) DesktopLauncher::openFile(this, path);
    };
    invoiceFileSub_ = bloc->downloadInvoiceFileStream().listen(openDownloaded);
    paymentFileSub_ = bloc->downloadPaymentFileStream().listen(openDownloaded);
    errorSub_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
}

// The listeners capture this, so they are cancelled before the members go; an event arriving later
// would otherwise reach a destroyed page.
BillingPage::~BillingPage()
{
    balanceSub_.cancel();
    balanceFailureSub_.cancel();
    invoiceFileSub_.cancel();
    paymentFileSub_.cancel();
    errorSub_.cancel();
}

// Gives the text as shown, so it can also be empty or the words for a failed load.
QString BillingPage::balanceText() const
{
    return balance_->text();
}

void BillingPage::showBalance()
{
    // Two cases fold into one empty optional here: the stream has no value yet, or its value holds
    // no figure. The test below asks whether a figure is there, not whether it is non-zero, so a
    // balance of 0 is shown as an amount. A figure also wins over a failure, which is looked at
    // only without one.
    const std::optional<double> balance = bloc->balanceDueStream().valueOrNull().value_or(std::nullopt);
    if (balance) {
        balance_->setText(QStringLiteral("$ ") + BillingViewParts::twoDecimals(*balance));
        return;
    }
    // No figure from the service: said once the invoices could not load,
    // nothing while they load.
    const std::optional<AppError> failure = bloc->invoicesFailureStream().valueOrNull().value_or(std::nullopt);
    balance_->setText(failure ? strings().balanceCannotLoad() : QString());
}

// Passes done on to exactly one bloc call, chosen by the tab shown; the default case is index 2,
// the methods.
void BillingPage::refreshCurrentTab(std::function<void()> done)
{
    switch (tabs_->index()) {
    case 0: bloc->refreshInvoices(std::move(done)); break;
    case 1: bloc->refreshPaymentsMade(std::move(done)); break;
    default: bloc->getPaymentsMethod(std::move(done)); break;
    }
}

void BillingPage::payInvoice(const InvoiceModel& invoice)
{
    // The bloc has the last word on each payment, so a click can end here without opening
    // anything.
    if (!bloc->mayPay(invoice)) return;
    // This page may be gone when the payment page closes. The QPointer then reads null, and the id
    // is copied because the invoice reference may no longer be valid by that time.
    QPointer<BillingPage> self(this);
    const QString id = invoice.id;
    // The bloc hears of each close while this page lives, paid or not. The type is checked first
    // because toBool() also converts other types: an int 1 would count as true, while here it
    // passes false.
    NavigationUtils::push(this, new PaymentPage(invoice), [self, id](const QVariant& result) {
        if (self) self->bloc->paymentPageClosed(id, result.userType() == QMetaType::Bool && result.toBool());
    });
}

void BillingPage::downloadInvoice(const InvoiceModel& invoice)
{
    // Without an id there is nothing to request, so no toast appears either. The file is not
    // opened here: the constructor's listener on downloadInvoiceFileStream() does that once a path
    // arrives.
    if (invoice.id.isEmpty()) return;
    AppToast::showToast(strings().downloading());
    bloc->getInvoiceDocument(
        invoice.id, BillingBloC::documentFileName(QStringLiteral("invoice_"), invoice.number, QDateTime::currentDateTime()));
}

void BillingPage::downloadPayment(const PaymentMadeModel& payment)
{
    // Works as downloadInvoice() does, but the path is awaited on downloadPaymentFileStream().
    if (payment.id.isEmpty()) return;
    AppToast::showToast(strings().downloading());
    bloc->getPaymentDocument(
        payment.id, BillingBloC::documentFileName(QStringLiteral("payment_"), payment.number, QDateTime::currentDateTime()));
}

void BillingPage::addCard()
{
    QPointer<BillingPage> self(this);
    // Reloads the methods just for a result that is a bool and true; unlike in payInvoice(), other
    // results are dropped.
    NavigationUtils::push(this, new NewPaymentMethodPage(), [self](const QVariant& result) {
        if (self && result.userType() == QMetaType::Bool && result.toBool()) self->bloc->getPaymentsMethod();
    });
}

void BillingPage::retext()
{
    title_->setText(strings().billing());
    balanceLabel_->setText(strings().balanceDue());
    // The words for a failed load are translated too, so the balance text is written again along
    // with the labels.
    showBalance();
}

void BillingPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retext();
    QWidget::changeEvent(event);
}

void BillingPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}
