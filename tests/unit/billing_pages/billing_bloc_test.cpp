/*
 * Drives the billing bloc through a real repository over fake client, network and logger objects,
 * and checks what its streams publish. Each test prepares the fake service, calls the bloc, lets
 * the event loop run with settle(), then compares the recorded rows, balances and errors and the
 * requests the client saw. Answers can be queued, held back and released, which is how the tests
 * stage failures and late arrivals. The steps inside a test mostly build on one another, so their
 * order matters; tests that need a page opened afresh build a bloc of their own on the shared
 * repository.
 */
#include "billing_pages_fakes.h"

#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "support/current_strings.h"
#include "support/fakes/sample_quality_monitor.h"

namespace {

// Records what the bloc publishes, in two ways: the shown lists hold the ids of the latest
// emission only, while errors and balances grow with every emission. A test that compares errors
// as a whole therefore also checks that nothing else was said since the test began or the list was
// cleared.
class BillingBlocTest : public BillingPagesTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the bloc is built from repo and logger, which this
        // class does not create.
        BillingPagesTest::SetUp();
        bloc = std::make_shared<BillingBloC>(repo, logger);
        subs.push_back(bloc->invoicesStream().listen([this](const QList<InvoiceModel>& l) { shownInvoices = idsOf(l); }));
        subs.push_back(bloc->paymentsMadeStream().listen([this](const QList<PaymentMadeModel>& l) { shownPayments = idsOf(l); }));
        subs.push_back(bloc->paymentsMethodStream().listen([this](const QList<PaymentMethodModel>& l) { shownMethods = idsOf(l); }));
        // An absent balance is recorded as -1, so that it cannot pass for 0.0, which is a real
        // balance when no invoice is open.
        subs.push_back(bloc->balanceDueStream().listen([this](const std::optional<double>& b) { balances << b.value_or(-1); }));
        subs.push_back(bloc->errorMessageStream().listen([this](const std::optional<QString>& m) {
            if (m) errors << *m;
        }));
    }
    // The listeners write into this fixture, so they are let go before the bloc closes its
    // streams.
    void TearDown() override
    {
        subs.clear();
        bloc->dispose();
    }
    // Odd numbers are open and even ones paid, so a count of 23 gives 12 open and 11 paid
    // invoices. Rows are appended to what the service already holds, and ids start at i1 on each
    // call, so a second call in one test would repeat ids.
    void seedInvoices(int count, double open, double paid = 0)
    {
        for (int n = 1; n <= count; ++n) {
            const bool isOpen = n % 2 == 1;
            api->invoices << invoice(QStringLiteral("i%1").arg(n), isOpen ? open : paid,
                                     isOpen ? InvoiceStatus::OPEN : InvoiceStatus::PAID);
        }
    }

    std::shared_ptr<BillingBloC> bloc;
    std::vector<Subscription> subs;
    QStringList shownInvoices, shownPayments, shownMethods, errors;
    QList<double> balances;
};

// Both ends are included: i, 1, 3 gives i1, i2, i3. When from is greater than to the list is
// empty.
QStringList range(const QString& prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i) out << prefix + QString::number(i);
    return out;
}

// Pages of ten, the balance over every page loaded, a short last page asked
// for again without repeating its rows.
TEST_F(BillingBlocTest, PagesOfTenAddUpAndTheBalanceFollowsEveryPageLoaded)
{
    // The paid amount is large on purpose of contrast: a single paid invoice counted by mistake
    // would move the balance by 100.
    seedInvoices(23, 2.0, 100.0);  // 12 open invoices of 2.0
    // The pages field is the whole request log up to that step, not just what the step added.
    struct Step {
        bool force;
        bool paging;
        int rows;
        double balance;
        QList<int> pages;
        bool mayHaveMore;
    };
    // Ten rows starting at an odd number hold five open invoices, so each full page adds 10.0. The
    // last page adds only i21 and i23, hence 24.0. Because that page was short, the next call asks
    // for page 3 again, and its three known rows must change neither the list nor the balance.
    const std::vector<Step> steps{
        {true, false, 10, 10.0, {1}, true},          // i1..i10: 5 open
        {false, true, 20, 20.0, {1, 2}, true},       // + i11..i20
        {false, true, 23, 24.0, {1, 2, 3}, false},   // + i21..i23, a short page
        {false, true, 23, 24.0, {1, 2, 3, 3}, false},  // the short page again: nothing new
    };
    for (const Step& step : steps) {
        bloc->getInvoices(step.force, step.paging);
        settle();
        SCOPED_TRACE(step.rows);
        EXPECT_EQ(shownInvoices.size(), step.rows);
        // The set drops repeated ids, so its size equals the row count only when each id appears
        // once.
        EXPECT_EQ(QSet<QString>(shownInvoices.begin(), shownInvoices.end()).size(), step.rows) << "no duplicates";
        // Reading the last element of an empty list is not allowed, so the test stops here if no
        // balance came.
        ASSERT_FALSE(balances.isEmpty());
        EXPECT_EQ(balances.last(), step.balance);
        EXPECT_EQ(api->invoicePages, step.pages);
        EXPECT_EQ(bloc->invoicesMayHaveMore(), step.mayHaveMore);
    }
    EXPECT_EQ(shownInvoices, range(QStringLiteral("i"), 1, 23));

    // A row added on the service shows up at the next asking, once.
    api->invoices << invoice(QStringLiteral("i24"), 2.0);
    // Page 3 covers rows 21 to 30, so asking for it once more brings i21 to i24, of which only i24
    // is new.
    bloc->getInvoices(false, true);
    settle();
    EXPECT_EQ(shownInvoices, range(QStringLiteral("i"), 1, 24));

    // The next page starts again from the first one.
    bloc->getInvoices(true);
    settle();
    // A forced load replaces the 24 rows instead of adding to them, and the balance shrinks with
    // the list, to the five open invoices of page 1.
    EXPECT_EQ(shownInvoices, range(QStringLiteral("i"), 1, 10));
    EXPECT_EQ(balances.last(), 10.0);
}

TEST_F(BillingBlocTest, TheBalanceAfterAReload)
{
    struct Case {
        const char* what;
        QList<InvoiceModel> service;
        bool offline;
        double expected;
    };
    // Only open invoices count. In the first case 3.5 and 4.0 add up to 7.5 and the paid 1.5 is
    // left out; in the second the paid and the canceled one both count for nothing.
    const std::vector<Case> cases{
        {"open invoices", {invoice("a", 3.5), invoice("b", 1.5, InvoiceStatus::PAID), invoice("c", 4.0)}, false, 7.5},
        {"none open", {invoice("a", 3.5, InvoiceStatus::PAID), invoice("b", 1.0, InvoiceStatus::CANCELED)}, false, 0.0},
        {"no invoices at all", {}, false, 0.0},
        // Offline nothing was asked: the last balance stays.
        {"offline", {}, true, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts online from a known balance of 9.0, so that a changed value and a kept
        // one can be told apart, whatever the case before left behind.
        network->set(NetworkStatus::wifi);
        api->invoices = {invoice("x", 9.0)};
        bloc->getInvoices(true);
        settle();
        ASSERT_EQ(balances.last(), 9.0);
        api->invoices = c.service;
        // The network goes down only after the 9.0 was loaded. The service holds no invoices in
        // this case, so an answer taken from it would show as 0.0.
        if (c.offline) network->set(NetworkStatus::none);
        bloc->refreshInvoices();
        settle();
        EXPECT_EQ(balances.last(), c.expected);
    }
}

TEST_F(BillingBlocTest, OnePagingRequestOfAListAtATime)
{
    seedInvoices(35, 1.0);
    for (int n = 1; n <= 35; ++n) api->payments << payment(QStringLiteral("p%1").arg(n));
    bloc->loadInitialData();
    settle();
    ASSERT_EQ(shownInvoices.size(), 10);

    // With the answers held, page 2 of each list stays pending while the repeated calls come in.
    // Three calls for invoices and two for payments must end in one request each.
    api->invoiceScript.hold = true;
    api->paymentScript.hold = true;
    bloc->getInvoices(false, true);
    bloc->getInvoices(false, true);
    bloc->getInvoices(false, true);
    bloc->getPaymentsMade(false, true);  // the other list pages on its own
    bloc->getPaymentsMade(false, true);
    settle();  // the requests leave once the connectivity is known
    EXPECT_EQ(api->invoicePages, (QList<int>{1, 2}));
    EXPECT_EQ(api->paymentPages, (QList<int>{1, 2}));
    EXPECT_TRUE(bloc->invoicePageLoading());
    // Holding is switched off before the release so that the request for page 3 further down is
    // answered without another release.
    api->invoiceScript.hold = api->paymentScript.hold = false;
    api->invoiceScript.release();
    api->paymentScript.release();
    settle();
    EXPECT_EQ(shownInvoices, range(QStringLiteral("i"), 1, 20));
    EXPECT_EQ(shownPayments, range(QStringLiteral("p"), 1, 20));
    EXPECT_FALSE(bloc->invoicePageLoading());

    // The page after it is asked for next, not the same one twice.
    bloc->getInvoices(false, true);
    settle();
    EXPECT_EQ(api->invoicePages, (QList<int>{1, 2, 3}));
    // Page 3 holds i21 to i30. Had the ignored calls moved the page counter, rows would be missing
    // here.
    EXPECT_EQ(shownInvoices, range(QStringLiteral("i"), 1, 30));
}

TEST_F(BillingBlocTest, AForcedReloadDropsThePageStillOnItsWay)
{
    seedInvoices(25, 1.0);
    bloc->getInvoices(true);
    settle();
    api->invoiceScript.hold = true;
    bloc->getInvoices(false, true);  // page 2, held
    api->invoiceScript.hold = false;
    bloc->getInvoices(true);  // page 1 again
    settle();
    api->invoiceScript.release();  // the old page 2 arrives late
    settle();
    // Had page 2 been added after the reload, the list would run to i20.
    EXPECT_EQ(shownInvoices, range(QStringLiteral("i"), 1, 10));
    // Paging goes on from the reloaded list.
    bloc->getInvoices(false, true);
    settle();
    // The dropped page must not count as loaded: the next request has to be page 2 again,
    // otherwise i11 to i20 would be skipped.
    EXPECT_EQ(shownInvoices, range(QStringLiteral("i"), 1, 20));
}

TEST_F(BillingBlocTest, TheLoadingFlagsRiseAndFallWithTheirRequests)
{
    seedInvoices(12, 1.0);
    QList<bool> full, paging;
    // Both listeners are attached before the first load, so each list holds the full history of
    // its flag.
    subs.push_back(bloc->invoiceFullScreenLoadingStream().listen([&](bool v) { full << v; }));
    subs.push_back(bloc->invoiceLoadingStream().listen([&](bool v) { paging << v; }));
    bloc->getInvoices(true);
    settle();
    bloc->getInvoices(false, true);
    settle();
    bloc->refreshInvoices();
    settle();
    // Three loads give one rise and fall for each flag: the first load raises the full-screen
    // flag, page 2 raises the paging flag, and the refresh over existing rows raises neither.
    EXPECT_EQ(full, (QList<bool>{true, false}));
    EXPECT_EQ(paging, (QList<bool>{true, false}));

    // A failure is shown; the rows stay.
    api->invoiceScript.push(AppError(QStringLiteral("boom")));
    bloc->refreshInvoices();
    settle();
    EXPECT_EQ(errors, QStringList{QStringLiteral("boom")});
    // Paging had brought the list to twelve rows and the first refresh took it back to the ten of
    // page 1; the failed refresh leaves those ten alone.
    EXPECT_EQ(shownInvoices.size(), 10);
}

TEST_F(BillingBlocTest, MethodActionsReloadTheMethodsOnlyWhenTheyChangedSomething)
{
    // The fallback answers every methods request here, since no other answer is queued for them.
    // The reload is therefore told by the number of calls, not by the rows.
    api->methods.fallback = QList<PaymentMethodModel>{method("a", "VISA", true), method("b", "MC")};
    bloc->getPaymentsMethod();
    settle();
    ASSERT_EQ(shownMethods, (QStringList{"a", "b"}));
    ASSERT_EQ(api->methodCalls, 1);

    // The answer has three outcomes: true means the service made the change and the methods are
    // reloaded, false means it refused and the forbidden text is shown, and an AppError shows its
    // own message. The last two must cause no reload.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::variant<bool, AppError> answer;
        bool offline;
        QString sent;  // none when nothing may be sent
        int reloads;
        QStringList shownErrors;
    };
    const std::vector<Case> cases{
        {"stop", [&] { bloc->stopRecurrentPaymentMethod("a"); }, true, false, "stop a", 1, {}},
        {"use", [&] { bloc->doRecurrentPaymentMethod("b"); }, true, false, "do b", 1, {}},
        {"delete", [&] { bloc->deletePaymentMethod("b"); }, true, false, "disable b", 1, {}},
        {"refused", [&] { bloc->deletePaymentMethod("b"); }, false, false, "disable b", 0, {s().forbidden()}},
        {"failed", [&] { bloc->doRecurrentPaymentMethod("a"); }, AppError(QStringLiteral("no")), false, "do a", 0, {"no"}},
        {"stop offline", [&] { bloc->stopRecurrentPaymentMethod("a"); }, true, true, {}, 0, {s().notNetworkConnect()}},
        {"use offline", [&] { bloc->doRecurrentPaymentMethod("b"); }, true, true, {}, 0, {s().notNetworkConnect()}},
        {"delete offline", [&] { bloc->deletePaymentMethod("b"); }, true, true, {}, 0, {s().notNetworkConnect()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        network->set(c.offline ? NetworkStatus::none : NetworkStatus::wifi);
        const int before = api->methodCalls;
        const qsizetype actions = api->actions.size();
        // Nothing is queued offline, because no request would take it and it would then answer an
        // action that comes later.
        if (!c.offline) {
            if (const bool* b = std::get_if<bool>(&c.answer)) api->action.push(*b);
            else api->action.push(std::get<AppError>(c.answer));
        }
        c.act();
        settle();
        // Offline, the action log must not grow. Its last entry would be the one an earlier case
        // left, so the size is compared instead.
        if (c.sent.isEmpty()) EXPECT_EQ(api->actions.size(), actions);
        else EXPECT_EQ(api->actions.last(), c.sent);
        EXPECT_EQ(api->methodCalls - before, c.reloads);
        EXPECT_EQ(errors, c.shownErrors);
        // The loading flag must be down after every outcome, also when the action failed or was
        // never sent.
        EXPECT_FALSE(bloc->paymentsMethodLoadingStream().value());
    }
}

// A failure nothing foresaw, while any list loads, is logged and said; the
// loading flag falls.
TEST_F(BillingBlocTest, AnUnexpectedFailureOfAnyListIsSaid)
{
    // Throws from the connectivity check, which comes before the request, and throws a plain
    // std::runtime_error instead of the AppError that the scripted failures use.
    struct BrokenStatus : FakeNetworkStatus {
        void initConnectivity(std::function<void()>) override { throw std::runtime_error("status broke"); }
    };
    auto broken = std::make_shared<BrokenStatus>();
    broken->set(NetworkStatus::wifi);
    auto brokenRepo = std::make_shared<BillingRepositoryImpl>(
        api, logger, broken, userDao, []() -> std::shared_ptr<AccessManager> { throw std::runtime_error("roles broke"); });
    struct Case {
        const char* what;
        std::function<void(BillingBloC&)> load;
        std::function<BehaviorSubject<bool>&(BillingBloC&)> flag;
    };
    const std::vector<Case> cases{
        {"invoices", [](BillingBloC& b) { b.getInvoices(true); },
         [](BillingBloC& b) -> BehaviorSubject<bool>& { return b.invoiceFullScreenLoadingStream(); }},
        {"payments", [](BillingBloC& b) { b.getPaymentsMade(true); },
         [](BillingBloC& b) -> BehaviorSubject<bool>& { return b.paymentsFullScreenLoadingStream(); }},
        {"methods", [](BillingBloC& b) { b.getPaymentsMethod(); },
         [](BillingBloC& b) -> BehaviorSubject<bool>& { return b.paymentsMethodLoadingStream(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a bloc of its own on the broken repository, so the messages and flags of
        // one list cannot mix with those of another.
        BillingBloC broke(brokenRepo, logger);
        QStringList said;
        Subscription sub = broke.errorMessageStream().listen([&](const std::optional<QString>& m) {
            if (m) said << *m;
        });
        const qsizetype reports = logger->reports.size();
        c.load(broke);
        settle();
        // The user gets the general server error text, not the text of the exception; the
        // exception adds exactly one report to the logger.
        EXPECT_EQ(said, QStringList{s().internalServerError()});
        EXPECT_EQ(logger->reports.size(), reports + 1);
        // The value is read only if there is one: a flag that was never published counts as down.
        EXPECT_FALSE(c.flag(broke).hasValue() && c.flag(broke).value());
        // The listener writes into a list local to this pass of the loop, so it is cancelled
        // before that list goes away.
        sub.cancel();
        broke.dispose();
    }
}

TEST_F(BillingBlocTest, DocumentsAreSavedUnderTheirNameAndPublished)
{
    QStringList invoicePaths, paymentPaths;
    subs.push_back(bloc->downloadInvoiceFileStream().listen([&](const QString& p) { invoicePaths << p; }));
    subs.push_back(bloc->downloadPaymentFileStream().listen([&](const QString& p) { paymentPaths << p; }));
    // Answers are taken in the order they are queued, so each push belongs to the call after it:
    // a.pdf to the invoice, b.pdf to the first payment, the failure to the second.
    api->document.push(QStringLiteral("/tmp/a.pdf"));
    bloc->getInvoiceDocument(QStringLiteral("inv-1"), QStringLiteral("invoice_1"));
    api->document.push(QStringLiteral("/tmp/b.pdf"));
    bloc->getPaymentDocument(QStringLiteral("txn-1"), QStringLiteral("payment_1"));
    api->document.push(AppError(QStringLiteral("gone")));
    bloc->getPaymentDocument(QStringLiteral("txn-2"), QStringLiteral("payment_2"));
    settle();
    EXPECT_EQ(invoicePaths, QStringList{"/tmp/a.pdf"});
    // The published path is the one the client gave back. The failed download publishes no path
    // and is told on the error stream only.
    EXPECT_EQ(paymentPaths, QStringList{"/tmp/b.pdf"});
    EXPECT_EQ(api->actions, (QStringList{"invoice pdf inv-1", "payment pdf txn-1", "payment pdf txn-2"}));
    EXPECT_EQ(errors, QStringList{"gone"});
}

TEST(BillingDocumentName, NumberAndLocalTimeWithNoWayOutOfTheFolder)
{
    // One-digit hour, minute and second and two-digit milliseconds show the padding: 9:5:7 and 42
    // become 09:05:07.042.
    const QDateTime at(QDate(2026, 12, 17), QTime(9, 5, 7, 42));
    // In the second case the leading ../../ comes out as four dashes, which fits one for each pair
    // of dots and one for each slash. With an empty number the underscore of the prefix and the
    // one before the time meet, so the name has two in a row.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("INV-24001"), QStringLiteral("invoice_INV-24001_2026-12-17T09:05:07.042")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("invoice_----etc-passwd_2026-12-17T09:05:07.042")},
        {QStringLiteral("a\\b"), QStringLiteral("invoice_a-b_2026-12-17T09:05:07.042")},
        {QString(), QStringLiteral("invoice__2026-12-17T09:05:07.042")},
    };
    for (const auto& [number, name] : cases) {
        EXPECT_EQ(BillingBloC::documentFileName(QStringLiteral("invoice_"), number, at), name) << number.toStdString();
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
    }
    // Two downloads a millisecond apart have two names.
    EXPECT_NE(BillingBloC::documentFileName(QStringLiteral("payment_"), QStringLiteral("7"), at),
              BillingBloC::documentFileName(QStringLiteral("payment_"), QStringLiteral("7"), at.addMSecs(1)));
}

// A list that could not load while it showed nothing says why in its place
// (no message besides), and loads again, each list that failed, once the
// service answers; one the service refused (4xx) is not asked again. No
// balance is published that the service did not give.
TEST_F(BillingBlocTest, ListsThatCouldNotLoadSayWhyAndLoadAgainOnceTheServiceAnswers)
{
    struct Case {
        const char* what;
        AppError error;
        bool loadsAgain;
    };
    // Lost connections and 5xx answers may pass, so those lists wait for the service. A 403 is a
    // decision of the service, and asking again would only repeat it.
    const std::vector<Case> cases{
        {"no connection", AppError::of(SocketException(QStringLiteral("Connection refused"),
                                                       SocketException::Kind::neverConnected)), true},
        {"a fault of the service", AppError::of(ServerException(503, QStringLiteral("Unavailable"))), true},
        {"refused by the service", AppError::of(ServerException(403, QStringLiteral("Forbidden"))), false},
    };
    seedInvoices(3, 4.0);  // two open
    api->payments << payment(QStringLiteral("p1"));
    api->methods.fallback = QList<PaymentMethodModel>{method(QStringLiteral("m1"), QStringLiteral("VISA"))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The repository outlives the cases and remembers the balance. Without the cleaning, the
        // 8.0 loaded by one case would be published at the start of the next, and the check for no
        // balance would fail.
        repo->cleanCache();
        BillingBloC fresh(repo, logger);
        auto monitor = std::make_shared<SampleQualityMonitor>();
        fresh.reloadWhenServiceAnswers(monitor);
        QStringList said;
        QList<std::optional<double>> balances;
        std::vector<Subscription> watch;
        watch.push_back(fresh.errorMessageStream().listen([&](const std::optional<QString>& m) {
            if (m) said << *m;
        }));
        watch.push_back(fresh.balanceDueStream().listen([&](const std::optional<double>& b) { balances << b; }));
        const std::vector<BehaviorSubject<std::optional<AppError>>*> failures{
            &fresh.invoicesFailureStream(), &fresh.paymentsFailureStream(), &fresh.paymentsMethodFailureStream()};
        // One failure is queued for each list, so the first load uses them up and any later
        // request gets the normal answer.
        api->invoiceScript.push(c.error);
        api->paymentScript.push(c.error);
        api->methods.push(c.error);
        fresh.loadInitialData();
        settle();
        EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
        // With no rows on show, the reason stays as the current value of the failure stream, and
        // the message stream remains silent.
        for (auto* failure : failures) EXPECT_TRUE(failure->value().has_value());
        EXPECT_TRUE(balances.isEmpty()) << "a balance the service never gave";

        const int asked = api->requests();
        // Only the signal that the service answers may start a reload; the signal that it is
        // silent must send nothing.
        monitor->serviceSilent();
        settle();
        EXPECT_EQ(api->requests(), asked);
        monitor->serviceAnswers();
        settle();
        if (!c.loadsAgain) {
            EXPECT_EQ(api->requests(), asked);
            for (auto* failure : failures) EXPECT_TRUE(failure->value().has_value());
            fresh.dispose();
            continue;
        }
        // One request for each of the three failed lists, and no more.
        EXPECT_EQ(api->requests(), asked + 3);
        EXPECT_EQ(fresh.invoicesStream().value().size(), 3);
        EXPECT_EQ(fresh.paymentsMadeStream().value().size(), 1);
        EXPECT_EQ(fresh.paymentsMethodStream().value().size(), 1);
        for (auto* failure : failures) EXPECT_FALSE(failure->value().has_value());
        ASSERT_FALSE(balances.isEmpty());
        // Of the three seeded invoices i1 and i3 are open, 4.0 each.
        EXPECT_EQ(balances.last(), std::optional<double>(8.0));
        monitor->serviceAnswers();
        settle();
        EXPECT_EQ(api->requests(), asked + 3) << "nothing waits any more";

        // A reload that fails over rows keeps them and says why.
        api->invoiceScript.push(c.error);
        fresh.refreshInvoices();
        settle();
        // With rows on show the same error takes the other way: one message, the rows kept, and
        // the failure stream left empty.
        EXPECT_EQ(said.size(), 1);
        EXPECT_EQ(fresh.invoicesStream().value().size(), 3);
        EXPECT_FALSE(fresh.invoicesFailureStream().value().has_value());
        fresh.dispose();
    }
}

// The balance a page shows from the start is one the service gave before
// (the settings row's, a page opened earlier), kept when the invoices
// cannot load now; none when the service never gave one.
TEST_F(BillingBlocTest, TheBalanceShownIsOneTheServiceGave)
{
    // The before step runs on a cleaned repository, so it alone decides which balance, if any, is
    // remembered when the page opens.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::optional<double> shown;
    };
    const std::vector<Case> cases{
        {"nothing asked before", [] {}, std::nullopt},
        {"the balance the settings row asked for",
         [this] {
             std::optional<double> got;
             repo->getBalanceDueFromApi([&](double b) { got = b; });
             // The callback writes into a local variable, so the lambda must wait for it before
             // returning. A failed ASSERT here leaves the lambda only, and the rest of the case
             // still runs.
             ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
         },
         6.0},
        {"the invoices an earlier page loaded",
         [this] {
             BillingBloC earlier(repo, logger);
             earlier.getInvoices(true);
             settle();
             earlier.dispose();
         },
         6.0},
        {"a balance asked for while the service did not answer",
         [this] {
             // The callback is called even though the request failed, but the number it gets must
             // not be kept as a balance: the page opened afterwards shows none.
             api->invoiceScript.push(AppError::of(ServerException(503, QStringLiteral("Unavailable"))));
             std::optional<double> got;
             repo->getBalanceDueFromApi([&](double b) { got = b; });
             ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
         },
         std::nullopt},
    };
    seedInvoices(5, 2.0);  // three open
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        repo->cleanCache();
        c.before();
        BillingBloC fresh(repo, logger);
        QList<std::optional<double>> balances;
        Subscription watch = fresh.balanceDueStream().listen([&](const std::optional<double>& b) { balances << b; });
        // Queued after the before step, so that it meets the load of the fresh page and not the
        // earlier request.
        api->invoiceScript.push(AppError::of(SocketException(QStringLiteral("Connection refused"),
                                                             SocketException::Kind::neverConnected)));
        fresh.loadInitialData();
        settle();
        ASSERT_TRUE(fresh.invoicesFailureStream().value().has_value());
        // The whole list is compared, so the remembered 6.0 (i1, i3 and i5 at 2.0 each) must be
        // published exactly once, and the failed load must add nothing after it.
        if (c.shown) EXPECT_EQ(balances, QList<std::optional<double>>{c.shown});
        else EXPECT_TRUE(balances.isEmpty());
        watch.cancel();
        fresh.dispose();
    }
}

TEST_F(BillingBlocTest, AnswersAfterThePageClosedAreDropped)
{
    seedInvoices(3, 1.0);
    api->invoiceScript.hold = true;
    bloc->getInvoices(true);
    // The request reaches the client only after the connectivity check (on
    // the event loop): its answer is held there, then let go after the close.
    ASSERT_TRUE(waitUntil([&] { return !api->invoiceScript.held.empty(); }));
    // Closes the page while the answer is still held. TearDown disposes of the same bloc again, so
    // dispose has to bear a second call.
    bloc->dispose();
    api->invoiceScript.release();
    settle();
    // The three rows did arrive, but after the close, so no listener may see them.
    EXPECT_TRUE(shownInvoices.isEmpty());
    EXPECT_TRUE(bloc->invoicesStream().isClosed());
}

}  // namespace
