// The billing screens as an administrator meets them, against the local
// test service: the real pages and controllers over the billing repository
// and client, each test on its own copy of the service's billing data.
#include "integration/fax_billing/fax_billing_fixture.h"

#include "platform/core/file_crash_reporter.h"
#include "platform/core/platform_services.h"
#include "support/current_strings.h"
#include "support/fakes/fake_preferences.h"
#include "support/registry_scope.h"
#include "support/snack_bar_log.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/desktop/desktop_back_button.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_modal_overlay.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/billing/billing_page.h"
#include "ui/billing/billing_check_row.h"
#include "ui/billing/billing_view_parts.h"
#include "ui/billing/billing_tabs/billing_rows.h"
#include "ui/billing/billing_tabs/delete_method_confirmation.h"
#include "ui/billing/billing_tabs/invoice_tap.h"
#include "ui/billing/billing_tabs/payments_made_tab.h"
#include "ui/billing/billing_tabs/payments_methods_tab.h"
#include "ui/billing/new_payment/card_fields_form.h"
#include "ui/billing/new_payment/new_ach_page.h"
#include "ui/billing/new_payment/new_credit_card_page.h"
#include "ui/billing/new_payment/payment_page.h"
#include "ui/billing/new_payment/stored_method_row.h"
#include "ui/billing/new_payment_method/new_payment_method_page.h"
#include "ui/call_history/tab_controller.h"
#include "ui/common/navigation/app_navigator.h"
#include "utils/logger_impl.h"
#include "utils/quorvix_open_file.h"

#include <algorithm>

#include <QDirIterator>
#include <QLineEdit>
#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Bound in milliseconds for waits that need the service's answer. Steps that only move between
// pages use 5000 or the default of waitUntil().
constexpr int kNetworkMs = 20000;

// Guards pagesConsole, because Qt calls a message handler on whichever thread logs. Nothing
// empties the list, so it also holds the lines of tests that ran earlier in the same process.
QMutex pagesConsoleMutex;
QStringList pagesConsole;

// Keeps the message and does not call the previous handler, so while a test runs its Qt messages
// are collected here instead of printed.
void capturePagesConsole(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&pagesConsoleMutex);
    pagesConsole << message;
}

// Every line the screens log, kept, and handed on to the real logger (which
// sends the reports to the crash-report file).
class KeepingLogger : public Logger {
public:
    // The text is kept just as the screen passed it, before the real logger gets it, so a secret
    // shows up in `lines` whatever the real logger makes of it.
    void log(const QString& message) override
    {
        lines << message;
        real.log(message);
    }
    void error(const QString& report) override
    {
        reports << report;
        real.error(report);
    }
    QStringList lines, reports;
    LoggerImpl real;
};

// Puts the real pages into a navigator over the fixture's repository, with the logger,
// preferences, crash reports and file opening replaced by ones a test can read back. The helpers
// open the billing page, start a payment from an invoice and confirm it. SetUp() builds the
// surroundings before the navigator and TearDown() takes the navigator down first, since the pages
// use those surroundings until they are gone.
class BillingPagesIntegrationTest : public FaxBillingFixture {
protected:
    void SetUp() override
    {
        FaxBillingFixture::SetUp();
        // A fatal failure inside a called function only leaves that function, so it has to be
        // asked for here. GoogleTest still runs TearDown() afterwards, which therefore has to cope
        // with a null nav and scope.
        if (HasFatalFailure()) return;
        reporter = std::make_shared<FileCrashReporter>(reportsDir.filePath(QStringLiteral("crash-reports.log")));
        PlatformServices services;
        services.crashReporter = reporter;
        services.preferences = prefs;
        PlatformServices::install(services);
        previousHandler = qInstallMessageHandler(capturePagesConsole);

        scope = std::make_unique<RegistryScope>();
        Injector& i = scope->injector();
        // Local copies of the shared pointers let the lambdas own their share instead of reaching
        // through the test object. Pages and test thus use the same repository and logger, while
        // each call for a BloC makes a new one.
        auto log = screensLog;
        auto billing = billingRepo;
        i.registerSingleton<Logger>([log](Injector&) { return log; });
        i.registerSingleton<BillingRepository>([billing](Injector&) { return billing; });
        i.registerFactory<BillingBloC>([log, billing](Injector&) { return std::make_shared<BillingBloC>(billing, log); });
        i.registerFactory<PaymentBloC>([log, billing](Injector&) { return std::make_shared<PaymentBloC>(log, billing); });
        i.registerFactory<NewPaymentMethodBloC>(
            [billing](Injector&) { return std::make_shared<NewPaymentMethodBloC>(billing); });
        // Stands in for the desktop's file opener: it records the local path and reports success,
        // so no viewer starts. It captures this test object, which is why TearDown() has to remove
        // it.
        QuorvixOpenFile::setLauncher([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        signInAdmin();
        if (HasFatalFailure()) return;
        nav = std::make_unique<AppNavigator>();
        // The window has to be wide enough for the billing page's Cancel to lie outside the
        // payment sheet's card; the test of closing during a payment asserts that.
        nav->resize(1000, 760);
        nav->show();
    }
    void TearDown() override
    {
        // The pages go first, while the registry, the loggers and the platform services they may
        // still use exist. Deletions put off with deleteLater() wait for an event loop, so they
        // are carried out here by hand before the rest is taken apart.
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorvixOpenFile::setLauncher(nullptr);
        scope.reset();
        // Should SetUp() have stopped before installing the handler, previousHandler is still
        // null, and passing null gives Qt its default handler back.
        qInstallMessageHandler(previousHandler);
        PlatformServices::install({});
        FaxBillingFixture::TearDown();
    }

    BillingPage* openBilling()
    {
        auto* page = new BillingPage();
        nav->push(page);
        // Waits for both lists, as they load on their own: at least ten invoices and exactly the
        // three stored methods. ASSERT cannot be used in a function that returns a value, so a
        // timeout is recorded with EXPECT and the tests check HasFailure() after calling this.
        EXPECT_TRUE(waitUntil([&] { return page->invoiceTab()->rows().rows().size() >= 10
                                           && page->methodsTab()->rows().rows().size() == 3; },
                              kNetworkMs));
        return page;
    }
    template <class Page>
    Page* waitForTop()
    {
        Page* found = nullptr;
        // The result of the wait is not needed: `found` stays null when no page of this type came
        // to the top in time, and the callers assert on that.
        waitUntil([&] { return (found = qobject_cast<Page*>(nav->top())) != nullptr; }, 5000);
        return found;
    }
    // The row of the invoice numbered `number` on the invoices tab.
    static int invoiceRow(BillingPage* page, const QString& number)
    {
        const auto& rows = page->invoiceTab()->rows().rows();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].number == number) return r;
        return -1;
    }
    static bool invoicePaid(BillingPage* page, const QString& number)
    {
        // A row that is not there counts as not paid, so a wait that polls this simply goes on
        // while the list is being reloaded.
        const int row = invoiceRow(page, number);
        return row >= 0 && page->invoiceTab()->rows().rowAt(row).status == InvoiceStatus::PAID;
    }
    // Pays the invoice of `row` from its pill through `choose`, then leaves
    // through the success popup.
    PaymentPage* startPayment(BillingPage* page, const QString& number)
    {
        const int row = invoiceRow(page, number);
        EXPECT_GE(row, 0) << number.toStdString();
        // Only opens the payment page, null if it does not come up; choosing a method is left to
        // the test and paying to confirmAndGoBack(). The row was looked up by number just before,
        // because a reload may move it.
        page->invoiceTab()->pressButton(row, static_cast<int>(BillingRowButton::pay));
        return waitForTop<PaymentPage>();
    }
    // Returns nothing so that it can use ASSERT; a failure ends only this function, so the tests
    // ask HasFatalFailure() after it.
    void confirmAndGoBack(BillingPage* page, PaymentPage* pay)
    {
        // Declared before the subscription, whose listener writes to it by reference, and so
        // destroyed after it.
        std::optional<QString> error;
        Subscription errors = pay->controller().errorMessageStream().listen(
            [&](const std::optional<QString>& message) { error = message; });
        pay->pressConfirm();
        // Ends on either outcome, so a refused payment fails at once with the controller's message
        // instead of running into the timeout.
        ASSERT_TRUE(waitUntil([&] { return pay->controller().paid() || error; }, kNetworkMs));
        ASSERT_TRUE(pay->controller().paid()) << error.value_or(QString()).toStdString();
        // Once paid, the button must be off, or a second press could pay the same invoice again.
        EXPECT_FALSE(pay->confirmButton()->isEnabled());
        TXButton* back = nullptr;
        // The success popup opens later than the paid state, so its button is looked up anew on
        // each poll, by object name, in whatever view is then on top.
        ASSERT_TRUE(waitUntil([&] {
            back = nav->topView() ? nav->topView()->findChild<TXButton*>(QStringLiteral("backToInvoices")) : nullptr;
            return back != nullptr;
        }));
        back->click();
        ASSERT_TRUE(waitUntil([&] { return nav->top() == page; }, 5000));
    }
    // Types key by key, as a user would, so that the fields' own formatting takes part: an expiry
    // typed as 0839 is read back as 08/39. Name and zip code are the same for each card.
    void typeCard(CardFieldsForm* form, const QString& number, const QString& cvv, const QString& expiry)
    {
        QTest::keyClicks(form->firstNameField()->lineEdit(), QStringLiteral("Dana"));
        QTest::keyClicks(form->lastNameField()->lineEdit(), QStringLiteral("Demo"));
        QTest::keyClicks(form->cardNumberField()->lineEdit(), number);
        QTest::keyClicks(form->cvvField()->lineEdit(), cvv);
        QTest::keyClicks(form->expirationField()->lineEdit(), expiry);
        QTest::keyClicks(form->zipCodeField()->lineEdit(), QStringLiteral("33101"));
    }
    // Asks the service afresh on each call, so a wait can poll it. A reply that is not an object
    // becomes an empty one, in which a number reads as 0.
    QJsonObject billingState() { return controlCall("POST", ApiRoute("/_test/billing/state"), tokenBody()).toObject(); }

    QTemporaryDir reportsDir;
    std::shared_ptr<FileCrashReporter> reporter;
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::shared_ptr<KeepingLogger> screensLog = std::make_shared<KeepingLogger>();
    std::unique_ptr<RegistryScope> scope;
    std::unique_ptr<AppNavigator> nav;
    QStringList opened;
    QtMessageHandler previousHandler = nullptr;
};

// Pays with a method that is already stored and follows the result through all three tabs' worth
// of data: the invoice, the balance and the new payment.
TEST_F(BillingPagesIntegrationTest, PayAnInvoiceWithTheRecurrentStoredCard)
{
    BillingPage* page = openBilling();
    ASSERT_FALSE(HasFailure());
    const QString balanceBefore = page->balanceText();
    PaymentPage* pay = startPayment(page, QStringLiteral("24001"));
    ASSERT_NE(pay, nullptr);
    const auto rows = pay->methodSection()->findChildren<StoredMethodRow*>();
    ASSERT_EQ(rows.size(), 3);
    rows.first()->actionButton()->click();  // the recurrent visa
    // The click has to reach both the controller's model and the button; confirming before that
    // could press a button that is still disabled.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<PaymentMethodModel>& chosen = pay->controller().model().selectedMethod;
        return chosen && chosen->id == rows.first()->method().id && pay->confirmButton()->isEnabled();
    }));
    confirmAndGoBack(page, pay);
    if (HasFatalFailure()) return;
    // Invoice and balance are awaited one after the other, so the test does not depend on which is
    // refreshed first.
    EXPECT_TRUE(waitUntil([&] { return invoicePaid(page, QStringLiteral("24001")); }, kNetworkMs));
    EXPECT_TRUE(waitUntil([&] { return page->balanceText() != balanceBefore; }, kNetworkMs));
    // The new payment heads the payments tab, paid with the stored card.
    ASSERT_TRUE(waitUntil([&] { return !page->paymentsTab()->rows().isEmpty()
                                       && page->paymentsTab()->rows().rowAt(0).invoice.number == QStringLiteral("24001"); },
                          kNetworkMs));
    EXPECT_EQ(page->paymentsTab()->rows().rowAt(0).payment_method.last_digits, QStringLiteral("4242"));
}

// Asked to close while its payment is on its way (held by the service), the
// payment page stays and says once, in words, that the payment is being
// sent and that the page closes when the service answers: Escape, its
// Cancel and the billing page's Cancel (seen dimmed beside it) alike,
// however often. With the answer it closes, its outcome said over the
// window, and the billing page shows the invoice paid and the new balance
// without a reload of the user's. In the second case the service takes the
// payment and closes the connection without an answer.
TEST_F(BillingPagesIntegrationTest, EscapeWhileAPaymentIsOnItsWayLosesNotItsOutcome)
{
    BillingPage* page = openBilling();
    ASSERT_FALSE(HasFailure());
    // The lambdas below hold this by reference, so in each case they act on the payment page
    // opened for that case.
    PaymentPage* pay = nullptr;
    // A click on whatever is seen at `at`, a point of the navigator.
    const auto clickWhereSeen = [&](QPoint at) {
        // The click goes to the widget seen on top at that point, such as a layer covering a
        // button, not to the button itself. With no child there, the navigator takes it. The point
        // is then translated into that widget's own coordinates.
        QWidget* seen = nav->childAt(at);
        if (!seen) seen = nav.get();
        QTest::mouseClick(seen, Qt::LeftButton, {}, seen->mapFrom(nav.get(), at));
    };
    const auto escape = [&] { QTest::keyClick(nav->topView(), Qt::Key_Escape); };
    const auto payCancel = [&] {
        DesktopBackButton* back = pay->findChild<DesktopPageBar*>()->backButton();
        clickWhereSeen(back->mapTo(nav.get(), back->rect().center()));
    };
    const auto billingCancel = [&] {
        DesktopBackButton* back = page->findChild<DesktopPageBar*>()->backButton();
        const QPoint at = back->mapTo(nav.get(), back->rect().center());
        // The sheet must leave the billing page's Cancel uncovered, otherwise the click would land
        // on the payment page and test something else. A failed ASSERT leaves only this lambda.
        auto* sheet = qobject_cast<DesktopModalOverlay*>(nav->topView());
        ASSERT_TRUE(sheet);
        ASSERT_FALSE(sheet->card()->geometry().contains(at)) << "seen beside the payment page";
        clickWhereSeen(at);
    };
    // One way of asking to close, with the invoice it pays. `cut` has the service drop the
    // connection after taking the payment, and `said` is the message expected at the end, empty
    // when the thanks are expected instead.
    struct Case {
        const char* what;
        const char* invoice;
        bool cut;
        std::function<void()> ask;
        QString said;  // over the window once closed; none: the thanks
    };
    const std::vector<Case> cases{
        {"Escape, accepted", "24001", false, escape, {}},
        {"the billing page's Cancel, taken and the connection cut", "24002", true, billingCancel,
         s().paymentOutcomeUnknown()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString number = QString::fromLatin1(c.invoice);
        ASSERT_TRUE(waitUntil([&] { return page->invoiceTab()->rows().rowAt(invoiceRow(page, number)).status
                                           == InvoiceStatus::OPEN; }, kNetworkMs));
        const QString balanceBefore = page->balanceText();
        pay = startPayment(page, number);
        ASSERT_NE(pay, nullptr);
        // Opened: the sheet shows it.
        ASSERT_TRUE(waitUntil([&] { return pay->isVisible(); }));
        pay->methodSection()->findChildren<StoredMethodRow*>().first()->actionButton()->click();
        ASSERT_TRUE(waitUntil([&] { return pay->confirmButton()->isEnabled(); }));
        // Has to be set before the confirm below, or the answer could arrive before the page is
        // asked to close.
        controlCall("POST", ApiRoute("/_test/billing/payments"),
                    QJsonObject{{QStringLiteral("token"), token()}, {QStringLiteral("hold"), true},
                                {QStringLiteral("cut"), c.cut}});

        // Listens from before the confirm and serves the failure text alone. `said`, created once
        // the payment is held, is the one the checks use.
        SnackBarLog early(nav.get());
        // What was said and logged so far, should the page not be where it
        // ought to be.
        const auto story = [&] {
            // The last twelve lines of the four lists put end to end, so grouped by logger and not
            // sorted by time. With 30 lines mid() starts at 18; with 5 the difference would be -7,
            // and max() makes it 0.
            const QStringList lines = screensLog->lines + screensLog->reports + logger->lines + logger->reports;
            return ("said: " + early.messages().join(QLatin1Char('|')) + "\nlogged:\n"
                    + lines.mid(std::max(0, int(lines.size()) - 12)).join(QLatin1Char('\n')))
                .toStdString();
        };
        pay->pressConfirm();
        // One payment held proves that the request has reached the service, so closing is asked
        // for in the middle of sending and not before it.
        ASSERT_TRUE(waitUntil([&] { return billingState().value(QStringLiteral("payments_held")).toInt() == 1; },
                              kNetworkMs));
        ASSERT_TRUE(pay->controller().sending()) << "answered while the service holds it\n" << story();
        SnackBarLog said(nav.get());
        c.ask();
        settle();
        ASSERT_EQ(nav->top(), pay) << story();
        EXPECT_TRUE(pay->controller().sending());
        EXPECT_TRUE(pay->sendingLayer()->isVisible());
        EXPECT_EQ(pay->sendingLayer()->text(), s().paymentBeingSent());
        // Nine more requests on top of the first one, in all three ways, none of which may close
        // the page or add a message.
        for (int again = 0; again < 3; ++again) {
            escape();
            payCancel();
            billingCancel();
        }
        settle();
        EXPECT_EQ(nav->top(), pay);
        EXPECT_TRUE(said.messages().isEmpty()) << said.messages().join(QLatin1Char('|')).toStdString();
        const auto texts = pay->findChildren<TXText*>();
        // Exactly one text with the sentence: repeated requests must not stack a second layer over
        // the first.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const TXText* t) { return t->text() == s().paymentBeingSent(); }),
                  1);
        controlCall("POST", ApiRoute("/_test/billing/release"), tokenBody());

        // The answer closes the page; how it went is said over the window.
        ASSERT_TRUE(waitUntil([&] { return nav->top() == page; }, kNetworkMs));
        EXPECT_NE(nav->topKind(), AppNavigator::RouteKind::BottomSheet);
        // The two outcomes use different means. Thanks come as a toast and leave the snack bar log
        // empty; the unknown outcome comes as one snack bar message, and comparing whole lists
        // also rules out a second one.
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.messages().isEmpty()) << said.messages().join(QLatin1Char('|')).toStdString();
            ASSERT_NE(AppToast::current(), nullptr);
            EXPECT_EQ(AppToast::current()->message(), s().thankYouForPayment());
        } else {
            EXPECT_EQ(said.messages(), QStringList{c.said});
        }
        // Holds for the cut connection too: the service had taken the payment, so the page must
        // find that out although no answer came.
        EXPECT_TRUE(waitUntil([&] { return invoicePaid(page, number); }, kNetworkMs));
        EXPECT_TRUE(waitUntil([&] { return page->balanceText() != balanceBefore; }, kNetworkMs));
        // A payment still marked as pending would mean the repository had not noticed that this
        // one is over.
        EXPECT_FALSE(billingRepo->paymentPending(page->invoiceTab()->rows().rowAt(invoiceRow(page, number)).id));
        controlCall("POST", ApiRoute("/_test/billing/payments"), tokenBody());
    }
}

// Pays once with a new card and once with a new bank account, then gathers the text the program
// left behind and searches it for the numbers typed in.
TEST_F(BillingPagesIntegrationTest, PayWithANewCardAndWithABankAccountLeavingNoSecretAnywhere)
{
    const QString card = QStringLiteral("378282246310005");
    const QString code = QStringLiteral("7391");
    const QString expiry = QStringLiteral("0839");
    const QString account = QStringLiteral("000987654321");
    const QString routing = QStringLiteral("011000015");

    BillingPage* page = openBilling();
    ASSERT_FALSE(HasFailure());

    // A new card, kept.
    PaymentPage* pay = startPayment(page, QStringLiteral("24002"));
    ASSERT_NE(pay, nullptr);
    pay->openNewCard();
    auto* cardForm = waitForTop<NewCreditCardPage>();
    ASSERT_NE(cardForm, nullptr);
    typeCard(cardForm->form(), card, code, expiry);
    cardForm->persistRow()->click();
    {
        // Shows that the secrets really reached the form; without this, finding none of them later
        // would prove nothing.
        const CardFormValues typed = cardForm->values();
        EXPECT_EQ(typed.cardNumber, card);
        EXPECT_EQ(typed.cardCvv, code);
        EXPECT_EQ(typed.cardExpiration, QStringLiteral("08/39"));
        EXPECT_EQ(typed.cardFirstName, QStringLiteral("Dana"));
        EXPECT_EQ(typed.cardZipCode, QStringLiteral("33101"));
    }
    cardForm->pressNext();
    ASSERT_TRUE(waitUntil([&] { return nav->top() == pay; }));
    confirmAndGoBack(page, pay);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(waitUntil([&] { return invoicePaid(page, QStringLiteral("24002")); }, kNetworkMs));

    // A business bank account, not kept.
    pay = startPayment(page, QStringLiteral("24003"));
    ASSERT_NE(pay, nullptr);
    pay->openNewAch();
    auto* bank = waitForTop<NewACHPage>();
    ASSERT_NE(bank, nullptr);
    // Switches to a business account first, as the company name typed next belongs to that type.
    bank->toggleAccountType();
    QTest::keyClicks(bank->companyField()->lineEdit(), QStringLiteral("Acme Plumbing"));
    QTest::keyClicks(bank->routingField()->lineEdit(), routing);
    QTest::keyClicks(bank->accountField()->lineEdit(), account);
    bank->pressNext();
    ASSERT_TRUE(waitUntil([&] { return nav->top() == pay; }));
    confirmAndGoBack(page, pay);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(waitUntil([&] { return invoicePaid(page, QStringLiteral("24003")); }, kNetworkMs));

    // The service kept the card, by its last digits only, and not the account.
    QStringList kept;
    for (const QJsonValue& m : billingState().value("methods").toArray())
        kept << m.toObject().value("last_digits").toString();
    // The last four digits tell the two apart: the card ends in 0005 and was to be kept, the
    // account ends in 4321 and was not.
    EXPECT_TRUE(kept.contains(QStringLiteral("0005")));
    EXPECT_FALSE(kept.contains(QStringLiteral("4321")));

    // Nothing of it in a log line, the console, a report, a preference or a file.
    // The screens closed first: what their closing logs is in.
    nav.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts = screensLog->lines + screensLog->reports + logger->lines + logger->reports;
    {
        // The lock ends with this block. QMutex is not recursive, so a Qt message logged by this
        // thread while holding it would wait for itself in capturePagesConsole().
        QMutexLocker lock(&pagesConsoleMutex);
        texts += pagesConsole;
    }
    // Key and value are joined, so a secret used as a key would be found as well.
    for (auto it = prefs->values.begin(); it != prefs->values.end(); ++it)
        texts << it.key() + QLatin1Char('=') + it.value().toString();
    QStringList files;
    // Hidden files and subfolders count too. Where two of these places overlap, a file is merely
    // read twice.
    for (const QString& dir : {reportsDir.path(), cacheDir.path(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                               QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                               QStandardPaths::writableLocation(QStandardPaths::CacheLocation)}) {
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    for (const QString& path : files) texts << QString::fromUtf8(fileBytes(path));
    // Guards against an empty success: with nothing logged, the search below would pass without
    // having looked at anything.
    EXPECT_GT(screensLog->lines.size(), 3);  // the screens did log
    // The expiry is searched for as the form shows it. The card's last eleven digits, 82246310005,
    // catch a number whose first four were masked or cut off.
    const QStringList secrets = {card, code, account, routing, QStringLiteral("08/39"), card.right(11)};
    for (const QString& secret : secrets) {
        // Matches only where no digit stands on either side: 7391 is found in "code=7391," but not
        // in 173910, so a longer number that happens to contain it raises no alarm.
        const QRegularExpression word(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(QRegularExpression::escape(secret)));
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(word)) << secret.toStdString() << " in: " << text.left(300).toStdString();
    }
}

// Takes one new card through its whole life on the methods tab, checking the list after each step.
TEST_F(BillingPagesIntegrationTest, AddACardMakeItRecurrentStopItAndDeleteIt)
{
    BillingPage* page = openBilling();
    ASSERT_FALSE(HasFailure());
    page->tabController()->animateTo(2);
    PaymentsMethodsTab* tab = page->methodsTab();
    tab->addButton()->click();
    auto* add = waitForTop<NewPaymentMethodPage>();
    ASSERT_NE(add, nullptr);
    typeCard(add->form(), QStringLiteral("5555555555554444"), QStringLiteral("321"), QStringLiteral("1138"));
    add->pressSave();
    ASSERT_TRUE(waitUntil([&] { return nav->top() == page; }, kNetworkMs));
    // The three stored methods and the new one; the page returning to the top does not yet mean
    // the list is reloaded.
    ASSERT_TRUE(waitUntil([&] { return tab->rows().rows().size() == 4; }, kNetworkMs));

    const auto rowOf = [&](const QString& digits) {
        for (int r = 0; r < tab->rows().rowCount(); ++r)
            if (tab->rows().rowAt(r).last_digits == digits) return r;
        return -1;
    };
    const int added = rowOf(QStringLiteral("4444"));
    // Two cards end in 4444 (the seeded one and the new one): take the new one.
    int fresh = -1;
    // The last digits fit both cards, so the id decides: the one that is not the stored pm-mc is
    // new.
    for (int r = 0; r < tab->rows().rowCount(); ++r)
        if (tab->rows().rowAt(r).last_digits == QStringLiteral("4444") && tab->rows().rowAt(r).id != QStringLiteral("pm-mc"))
            fresh = r;
    ASSERT_GE(added, 0);
    ASSERT_GE(fresh, 0);
    const QString id = tab->rows().rowAt(fresh).id;
    // Looks the card up by id each time, as a reload can move its row and change its flags. It
    // returns a copy, which stays valid after the next reload, or nothing once the card is gone.
    const auto methodById = [&]() -> std::optional<PaymentMethodModel> {
        for (const PaymentMethodModel& m : tab->rows().rows())
            if (m.id == id) return m;
        return std::nullopt;
    };

    tab->chooseMenuEntry(*methodById(), PaymentsMethodsTab::MenuEntry::recurrent);
    ASSERT_TRUE(waitUntil([&] { return methodById() && methodById()->isRecurrent; }, kNetworkMs));
    // Asks the service as well, so a change made only on the screen would not pass.
    EXPECT_EQ(billingState().value("recurrent").toString(), id);

    // The same menu entry works as a switch: chosen for a card that is already recurrent, it stops
    // that.
    tab->chooseMenuEntry(*methodById(), PaymentsMethodsTab::MenuEntry::recurrent);
    ASSERT_TRUE(waitUntil([&] { return methodById() && !methodById()->isRecurrent; }, kNetworkMs));

    tab->chooseMenuEntry(*methodById(), PaymentsMethodsTab::MenuEntry::remove);
    // Removing asks first; the card goes only after the question is confirmed.
    auto* question = waitForTop<DeleteMethodConfirmation>();
    ASSERT_NE(question, nullptr);
    question->pressDelete();
    ASSERT_TRUE(waitUntil([&] { return !methodById().has_value(); }, kNetworkMs));
    EXPECT_EQ(tab->rows().rows().size(), 3);
}

TEST_F(BillingPagesIntegrationTest, OpenAnInvoicePdf)
{
    BillingPage* page = openBilling();
    ASSERT_FALSE(HasFailure());
    const int row = invoiceRow(page, QStringLiteral("24001"));
    ASSERT_GE(row, 0);
    page->invoiceTab()->pressButton(row, static_cast<int>(BillingRowButton::download));
    // Pressed twice on purpose: each download has to open its own file, which the differing paths
    // below show.
    page->invoiceTab()->pressButton(row, static_cast<int>(BillingRowButton::download));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }, kNetworkMs));
    EXPECT_NE(opened[0], opened[1]);  // never overwritten
    for (const QString& path : opened) {
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("invoice_24001_"))) << path.toStdString();
        // The first bytes tell a real PDF from, say, an error text saved under the invoice's name.
        EXPECT_TRUE(fileBytes(path).startsWith("%PDF"));
        QFile::remove(path);
    }
}

}  // namespace
