// Screenshots of the billing screens over sample data.
//
//   quorvix_billing_page_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "data/repositories_impl/billing_repository_impl.h"
#include "di/injector.h"
#include "domain/exceptions/socket_exception.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/billing/billing_page.h"
#include "ui/billing/billing_check_row.h"
#include "ui/billing/billing_view_parts.h"
#include "ui/billing/billing_tabs/delete_method_confirmation.h"
#include "ui/billing/billing_tabs/payments_methods_tab.h"
#include "ui/billing/new_payment/card_fields_form.h"
#include "ui/billing/new_payment/new_ach_page.h"
#include "ui/billing/new_payment/new_credit_card_page.h"
#include "ui/billing/new_payment/payment_page.h"
#include "ui/billing/new_payment_method/new_payment_method_page.h"
#include "ui/call_history/tab_controller.h"
#include "ui/common/navigation/app_navigator.h"
#include "unit/fax_billing/fakes.h"

#include <QApplication>
#include <QDir>

namespace {

// Gives the repository and the blocs a logger to call while nothing is printed.
class QuietLogger : public Logger {
public:
    void log(const QString&) override {}
    void error(const QString&) override {}
};

// The number alone decides the whole invoice, so a second call with the same n gives an equal one;
// the payments and the payment pages below rely on that. For n = 4: number 24004, total 53.5,
// paid.
InvoiceModel sampleInvoice(int n)
{
    InvoiceModel i;
    i.id = QStringLiteral("inv-%1").arg(n);
    i.number = QString::number(24000 + n);
    // A higher n lies further back in time, so adding invoices by rising n lists them newest
    // first.
    i.date_created = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addMonths(-n);
    i.date_due = i.date_created.addDays(15);
    // Multiples of three cost a round 100; the others differ, as 50.5 for 1 and 51.5 for 2.
    i.total = n % 3 == 0 ? 100.0 : 49.5 + n;
    // 1 and 2 are open, 5 is canceled and the rest are paid.
    i.status = n <= 2 ? InvoiceStatus::OPEN : (n == 5 ? InvoiceStatus::CANCELED : InvoiceStatus::PAID);
    // Open and canceled invoices keep the payment date they were constructed with.
    if (i.status == InvoiceStatus::PAID) i.date_paid = i.date_due.addDays(-3);
    return i;
}

// One description feeds both the method type and the card type, for the bank account as well. The
// token follows from the id: pm-visa gets tok_pm-visa.
PaymentMethodModel sampleMethod(const QString& id, const QString& description, const QString& first,
                                const QString& last, const QString& digits, bool recurrent)
{
    PaymentMethodModel m;
    m.id = id;
    m.first_name = first;
    m.last_name = last;
    m.last_digits = digits;
    m.enable = true;
    m.token = QStringLiteral("tok_") + id;
    m.isRecurrent = recurrent;
    m.setPaymentMethodType(description);
    m.setPaymentMethodCreditCardType(description);
    return m;
}

}  // namespace

// Runs as one long scene: the fakes and the injector first, then page after page on a single
// navigator, with the answers of the fake API switched between steps. The order counts, since
// later steps use the page, tab and invoice states that earlier ones leave behind.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("billing-page-shots"));

    auto api = std::make_shared<FakeBillingApi>();
    for (int n = 1; n <= 9; ++n) api->invoices << sampleInvoice(n);
    // Later steps pick from this list by position: 0 is the recurrent VISA, 1 the MC with no last
    // name.
    const QList<PaymentMethodModel> methods{
        sampleMethod("pm-visa", "VISA", "Dana", "Demo", "4242", true),
        sampleMethod("pm-mc", "MC", "Dana", "", "4444", false),
        sampleMethod("pm-amex", "AMEX", "Marco", "Rivera", "0005", false),
        sampleMethod("pm-ach", "ACH", "Acme", "Plumbing", "6789", false)};
    // Starts at 3 because invoices 1 and 2 are open and are paid on screen further down.
    for (int n = 3; n <= 8; ++n) {
        PaymentMadeModel p;
        p.id = QStringLiteral("txn-%1").arg(n);
        p.number = QString::number(7000 + n);
        p.invoice = sampleInvoice(n);
        // Overrides what sampleInvoice chose: 5 comes back canceled, yet a payment is listed for
        // it here. The date is set again too, two days before the due date instead of three.
        p.invoice.status = InvoiceStatus::PAID;
        p.invoice.date_paid = p.invoice.date_due.addDays(-2);
        p.amount = p.invoice.total;
        p.status = n == 4 ? PaymentMadeStatus::REJECTED : (n == 6 ? PaymentMadeStatus::PENDING : PaymentMadeStatus::SUCCESSFUL);
        // Goes round the four methods: 3 is ACH, 4 VISA, 5 MC, 6 AMEX, then ACH and VISA again.
        p.payment_method = methods[n % 4];
        api->payments << p;
    }
    api->methods.fallback = methods;
    api->paid.fallback = true;
    auto network = std::make_shared<FakeNetworkStatus>();
    network->set(NetworkStatus::wifi);
    auto access = std::make_shared<FakeAccessManager>(FakeAccessManager::Flags{
        .call = false, .texting = false, .callBlock = false, .voicemail = false, .admin = true});
    auto logger = std::make_shared<QuietLogger>();
    // The function hands out the same access object at each call, as its base type, and its
    // captured pointer keeps that object alive.
    auto repo = std::make_shared<BillingRepositoryImpl>(api, logger, network, std::make_shared<FakeUserDao>(),
                                                        [access] { return std::static_pointer_cast<AccessManager>(access); });

    // Set up before the first page is built, so that the blocs registered below come from the
    // fakes.
    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([logger](Injector&) { return logger; });
    // The three factories make a new bloc per request but share one repository, and through it one
    // fake API. That is how a change to the API's invoices can reach a page that is already open.
    i.registerFactory<BillingBloC>([repo, logger](Injector&) { return std::make_shared<BillingBloC>(repo, logger); });
    i.registerFactory<PaymentBloC>([repo, logger](Injector&) { return std::make_shared<PaymentBloC>(logger, repo); });
    i.registerFactory<NewPaymentMethodBloC>([repo](Injector&) { return std::make_shared<NewPaymentMethodBloC>(repo); });

    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
    // Collects the result of the shots: one failure makes the exit code 1, but the run goes on and
    // still saves the rest.
    bool ok = true;
    AppNavigator navigator;
    navigator.resize(1000, 760);
    navigator.show();
    const auto shot = [&](const char* name) {
        // Time for answers and page transitions to settle before the picture is taken.
        spinFor(400);
        ok &= saveShot(&navigator, dir.filePath(QString::fromLatin1(name) + suffix));
    };

    // The service cannot be reached at the first load: no figure, and each
    // list says it cannot be loaded now.
    const auto unreachable = [] {
        return AppError::of(SocketException(QStringLiteral("Connection refused"), SocketException::Kind::neverConnected));
    };
    // One failure for each of the three lists, queued before the page exists so that its first
    // load meets them.
    api->invoiceScript.push(unreachable());
    api->paymentScript.push(unreachable());
    api->methods.push(unreachable());
    auto* down = new BillingPage();
    navigator.push(down);
    shot("billing-unreachable");
    down->tabController()->animateTo(2);
    shot("billing-unreachable-methods");
    navigator.pop();
    spinFor(300);

    // The first load, held.
    api->invoiceScript.hold = true;
    // Invoices and payments are held; the methods are not, as this shot stays on the first tab.
    api->paymentScript.hold = true;
    navigator.push(new BillingPage());
    shot("billing-loading");
    navigator.pop();
    spinFor(300);
    // Lifted before the next page is built, or that one would stay loading too.
    api->invoiceScript.hold = false;
    api->paymentScript.hold = false;

    // This page stays open under the payment pages up to the card form, so the pointer is used all
    // the way there.
    auto* page = new BillingPage();
    navigator.push(page);
    shot("billing-invoices");
    page->tabController()->animateTo(1);
    shot("billing-payments");
    page->tabController()->animateTo(2);
    shot("billing-methods");
    page->methodsTab()->confirmDelete(methods[1]);
    shot("billing-delete-question");
    navigator.pop();
    // Back to the invoices, the tab that the shots after each payment show.
    page->tabController()->animateTo(0);

    // The payment page as the billing page opens it: a sheet over it.
    page->payInvoice(sampleInvoice(1));
    auto* pay = qobject_cast<PaymentPage*>(navigator.top());
    // The cast gives null when another view is on top; the run ends there with 1, since the steps
    // that follow all need the page.
    if (!pay) return 1;
    shot("payment-unselected");
    pay->controller().selectExistPaymentMethod(methods[0]);
    shot("payment-stored");
    CardFormValues card;
    // A well-known test number that passes the Luhn check.
    card.cardNumber = QStringLiteral("4111111111111111");
    card.cardCvv = QStringLiteral("123");
    card.cardExpiration = QStringLiteral("12/29");
    card.cardFirstName = QStringLiteral("Dana");
    card.cardLastName = QStringLiteral("Demo");
    card.cardZipCode = QStringLiteral("33101");
    pay->controller().setNewCreditCard(card);
    shot("payment-new-card");
    AchFormValues bank;
    bank.achAccountType = QStringLiteral("bussines");
    bank.achCompanyName = QStringLiteral("Acme Plumbing LLC");
    bank.achRouteNumber = QStringLiteral("011000015");
    bank.achAccountNumber = QStringLiteral("000987654321");
    bank.isPersonal = false;
    pay->controller().setNewACH(bank);
    shot("payment-new-ach");
    // Drops the bank account just set, so that confirming meets an empty choice.
    pay->controller().useOtherPaymentMethod();
    pay->pressConfirm();
    shot("payment-method-required");
    pay->controller().selectExistPaymentMethod(methods[0]);
    // The message of the step before goes first.
    waitUntil([&] { return !SnackBarView::shownIn(&navigator); }, SnackBarView::kDurationMs + 2000);
    // Held before the press; otherwise the answer could arrive before the picture of the sending
    // state.
    api->paid.hold = true;
    pay->pressConfirm();
    shot("payment-sending");
    api->paid.hold = false;
    api->paid.release();
    shot("payment-success");
    // The service lists the invoice paid; the popup closes, and the page with it.
    api->invoices[0].status = InvoiceStatus::PAID;
    // Index 0 is invoice 1, the one just paid, as the list was filled from n = 1. Both fields
    // change before the popup closes, so a reload from then on finds them.
    api->invoices[0].date_paid = api->invoices[0].date_due.addDays(-1);
    navigator.pop();
    shot("billing-after-payment");

    // A payment whose connection was cut once it went out: its outcome is unknown.
    page->payInvoice(sampleInvoice(2));
    // Fetched anew: the earlier pointer belongs to the page that has closed.
    pay = qobject_cast<PaymentPage*>(navigator.top());
    if (!pay) return 1;
    pay->controller().selectExistPaymentMethod(methods[1]);
    // Queued before the press, so that this payment gets the error instead of the ready success.
    api->paid.push(
        AppError::of(SocketException(QStringLiteral("Connection closed by the server"), SocketException::Kind::cut)));
    pay->pressConfirm();
    shot("payment-unknown");
    navigator.maybePop();
    shot("billing-after-unknown");

    // Asked to close while a payment is on its way: it says why it stays, and
    // closes with the answer.
    page->payInvoice(sampleInvoice(1));
    pay = qobject_cast<PaymentPage*>(navigator.top());
    if (!pay) return 1;
    pay->controller().selectExistPaymentMethod(methods[0]);
    api->paid.hold = true;
    pay->pressConfirm();
    // Called while the answer is still held. The page should leave once the answer is released, so
    // the wait below watches for the billing page to be on top again, for at most five seconds.
    pay->close();
    shot("payment-sending-asked-to-close");
    api->paid.hold = false;
    api->paid.release();
    waitUntil([&] { return navigator.top() == page; }, 5000);

    auto* cardPage = new NewCreditCardPage();
    navigator.push(cardPage);
    shot("card-form");
    // Pressed on an untouched form, which brings up the messages for missing values.
    cardPage->pressNext();
    shot("card-form-required");
    cardPage->form()->firstName()->setText(QStringLiteral("Dana"));
    cardPage->form()->lastName()->setText(QStringLiteral("Demo"));
    // Wrong on purpose: eight digits of a card number, a two-digit code and month 13. The names
    // and the ZIP code are filled in properly, which sets the invalid fields apart.
    cardPage->form()->cardNumber()->setText(QStringLiteral("41111111"));
    cardPage->form()->cvv()->setText(QStringLiteral("12"));
    cardPage->form()->expiration()->setText(QStringLiteral("13/29"));
    cardPage->form()->zipCode()->setText(QStringLiteral("33101"));
    cardPage->persistRow()->setChecked(true);
    cardPage->pressNext();
    shot("card-form-invalid");
    navigator.pop();

    auto* achPage = new NewACHPage();
    navigator.push(achPage);
    shot("ach-form-personal");
    // Switched before the press, so that the messages belong to the business form.
    achPage->toggleAccountType();
    achPage->pressNext();
    shot("ach-form-business");
    navigator.pop();

    navigator.push(new NewPaymentMethodPage());
    shot("new-payment-method");
    navigator.pop();
    spinFor(300);

    // Takes down the injector that i refers to, so i must not be used after this.
    Injector::setInstanceForTesting(nullptr);
    return ok ? 0 : 1;
}
