/*
 * Drives a BillingRepositoryImpl through a scripted billing service, a settable network status and
 * switchable access flags, and checks the paging, caching, balance, permission and payment rules
 * it keeps. Each test gets a fresh fixture, whose helpers start a call and wait on the event loop
 * for its answer. A test fills `api->invoices` or `api->payments` for ordinary paged answers, or
 * pushes a one-off value or error into a script before the call that should take it. What was sent
 * is then read from the fake's request lists, and what is held from the repository's getters.
 */
#include "await.h"
#include "fakes.h"

#include "data/repositories_impl/billing_repository_impl.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "support/current_strings.h"
#include "ui/base/bloc/error_handler_bloc.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The defaults make an open invoice of 1.0, so paging tests can ignore amounts, and ten of them
// held give a balance of 10.0.
InvoiceModel invoice(const QString& id, double total = 1.0, InvoiceStatus status = InvoiceStatus::OPEN)
{
    InvoiceModel i;
    i.id = id;
    i.number = QStringLiteral("N-") + id;
    i.total = total;
    i.status = status;
    return i;
}

PaymentMadeModel payment(const QString& id)
{
    PaymentMadeModel p;
    p.id = id;
    return p;
}

// Works for a model whose `id` is a string. Comparing id lists keeps order and repeats visible,
// which comparing sizes would not.
template <class T>
QStringList ids(const QList<T>& list)
{
    QStringList out;
    for (const T& item : list) out << item.id;
    return out;
}

// Both ends are included: range("p", 1, 3) gives p1, p2, p3. With `from` above `to` the list is
// empty.
QStringList range(const QString& prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i) out << prefix + QString::number(i);
    return out;
}

PaymentMethodModel method(const QString& id, bool enable)
{
    PaymentMethodModel m;
    m.id = id;
    m.enable = enable;
    return m;
}

// Members are initialized in the order they are declared, so the fakes must stand above `repo`,
// whose initializer uses them.
class BillingRepositoryTest : public ::testing::Test {
protected:
    // A script of bool falls back to false when nothing is set, so both are turned to true here: a
    // test that scripts nothing sees its actions and payments accepted.
    void SetUp() override
    {
        network->set(NetworkStatus::wifi);
        api->action.fallback = true;
        api->paid.fallback = true;
    }

    std::shared_ptr<FakeBillingApi> api = std::make_shared<FakeBillingApi>();
    std::shared_ptr<FakeUserDao> user = std::make_shared<FakeUserDao>();
    std::shared_ptr<FakeNetworkStatus> network = std::make_shared<FakeNetworkStatus>();
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
    // Only the admin flag is on. Tests that succeed with these flags show that billing needs none
    // of the other four.
    std::shared_ptr<FakeAccessManager> access = std::make_shared<FakeAccessManager>(FakeAccessManager::Flags{
        .call = false, .texting = false, .callBlock = false, .voicemail = false, .admin = true});
    // The access manager goes in as a callable that reads `access` through the fixture, so the
    // fixture must outlive every use the repository makes of it.
    std::shared_ptr<BillingRepositoryImpl> repo = std::make_shared<BillingRepositoryImpl>(
        api, logger, network, user, [this] { return std::static_pointer_cast<AccessManager>(access); });

    // For calls that are expected to succeed: a missing answer or an error marks the test failed
    // and gives an empty list, without ending the test. Tests of errors call the repository
    // directly to get at the result.
    QStringList invoices(bool refresh, bool paginate = false)
    {
        auto r = await<BillingRepository::InvoiceList>([&](auto done) { repo->getInvoices(refresh, paginate, done); });
        if (!r || !r->isSuccess()) {
            ADD_FAILURE() << "getInvoices failed";
            return {};
        }
        return ids(*r->value());
    }
    QStringList payments(bool refresh, bool paginate = false)
    {
        auto r = await<BillingRepository::PaymentList>([&](auto done) { repo->getPaymentsMade(refresh, paginate, done); });
        if (!r || !r->isSuccess()) {
            ADD_FAILURE() << "getPaymentsMade failed";
            return {};
        }
        return ids(*r->value());
    }
    // The callback receives a bare number, with no place for an error, so a refused or failed read
    // can be told only by the value it gives and by the logger.
    double balanceFromApi()
    {
        std::optional<double> out;
        repo->getBalanceDueFromApi([&](double b) { out = b; });
        // The call must return before its callback runs, even when no request is sent, as without
        // network or the admin flag.
        EXPECT_FALSE(out) << "answered inside the call";
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        // No test expects a negative balance, so -1 cannot pass for an answer.
        return out.value_or(-1);
    }
};

TEST_F(BillingRepositoryTest, TwentyFiveInvoicesArePagedAndRepeatsDropped)
{
    // At ten a page, 25 invoices come as pages of 10, 10 and 5.
    for (int i = 1; i <= 25; ++i) api->invoices << invoice(QStringLiteral("inv-%1").arg(i));

    EXPECT_EQ(invoices(true), range("inv-", 1, 10));
    // The counter holds the page to ask for next. It moves from 1 to 2 because page 1 came full.
    EXPECT_EQ(repo->invoicePage(), 2);
    EXPECT_EQ(invoices(false, true), range("inv-", 1, 20));
    EXPECT_EQ(repo->invoicePage(), 3);
    EXPECT_EQ(invoices(false, true), range("inv-", 1, 25));
    EXPECT_EQ(repo->invoicePage(), 3);  // a short page is asked for again
    // Page 3 brings inv-21 to inv-25 a second time. They are already held, so the list stays at
    // 25.
    EXPECT_EQ(invoices(false, true), range("inv-", 1, 25));
    EXPECT_EQ(api->invoicePages, (QList<int>{1, 2, 3, 3}));
    EXPECT_EQ(api->limits, (QList<int>{10, 10, 10, 10}));
    EXPECT_EQ(api->domains.first(), QStringLiteral("dom-1"));

    // Held: no request without refresh or paging.
    EXPECT_EQ(invoices(false), range("inv-", 1, 25));
    EXPECT_EQ(api->invoicePages.size(), 4);
}

TEST_F(BillingRepositoryTest, TheHeldListIsTheOneLaterPagesExtend)
{
    for (int i = 1; i <= 15; ++i) api->invoices << invoice(QStringLiteral("inv-%1").arg(i));
    auto first = await<BillingRepository::InvoiceList>([&](auto done) { repo->getInvoices(true, false, done); });
    // Copies the handle, not the invoices, so `held` shows what a screen that kept the first
    // answer would see later.
    const BillingRepository::InvoiceList held = first->value();
    invoices(false, true);
    // The second page adds its 5 invoices to the same list, 10 + 5 = 15, although the answer of
    // that second call is not looked at.
    EXPECT_EQ(held->size(), 15);
    // A refresh starts a new list; the old one stays as it was.
    invoices(true);
    EXPECT_EQ(held->size(), 15);
}

TEST_F(BillingRepositoryTest, ALaterPageDropsOnlyRepeatsOfTheLastTenHeld)
{
    // Page 1 is p1 to p10 and full, so the counter moves to 2. Page 2 brings only p11 and p12, so
    // it stays there.
    for (int i = 1; i <= 10; ++i) api->payments << payment(QStringLiteral("p%1").arg(i));
    api->payments << payment(QStringLiteral("p11")) << payment(QStringLiteral("p12"));
    EXPECT_EQ(payments(true), range("p", 1, 10));
    EXPECT_EQ(payments(false, true), range("p", 1, 12));  // 12 held, page stays 2
    EXPECT_EQ(repo->paymentPage(), 2);

    // Page 2 again, now answered with repeats of held 3..12, one of held 1..2
    // (too old to count as a repeat) and a new one.
    api->paymentScript.push(QList<PaymentMadeModel>{payment(QStringLiteral("p2")), payment(QStringLiteral("p3")),
                                                    payment(QStringLiteral("p12")), payment(QStringLiteral("p13"))});
    // The pushed answer is taken in place of the ordinary slice for page 2. The last ten held are
    // p3 to p12, so p3 and p12 are dropped, while p2 lies before them and is appended again along
    // with p13: 14 entries, with p2 twice.
    EXPECT_EQ(payments(false, true), range("p", 1, 12) + (QStringList{"p2", "p13"}));
}

// Offline, what is held stays and the answer says why nothing new came.
TEST_F(BillingRepositoryTest, OfflineTheHeldListsStayAndTheAnswerSaysWhy)
{
    // Twelve invoices make the first page full, so the counter stands at 2. A refused refresh that
    // put it back to 1 would then be noticed.
    for (int i = 1; i <= 12; ++i) api->invoices << invoice(QStringLiteral("inv-%1").arg(i));
    for (int i = 1; i <= 3; ++i) api->payments << payment(QStringLiteral("p%1").arg(i));
    api->methods.fallback = QList<PaymentMethodModel>{method(QStringLiteral("m"), true)};
    EXPECT_EQ(invoices(true).size(), 10);
    EXPECT_EQ(payments(true).size(), 3);
    await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); });
    // Taken while still online. The comparison at the end shows that neither the four refused
    // calls nor the plain reads between them sent a request.
    const int requests = api->requests();
    network->set(NetworkStatus::none);

    // The callable hides that the four calls have different result types, so one loop can check
    // them all.
    struct Case {
        const char* what;
        std::function<std::optional<AppError>()> ask;
    };
    // Turns a success into an empty optional, which the ASSERT_TRUE in the loop rejects. It is
    // generic because the payload type differs from case to case.
    const auto errorOf = [](const auto& result) { return result->isError() ? std::optional(result->getError()) : std::nullopt; };
    const std::vector<Case> cases{
        {"invoices refreshed",
         [&] { return errorOf(await<BillingRepository::InvoiceList>([&](auto done) { repo->getInvoices(true, false, done); })); }},
        {"invoices paged",
         [&] { return errorOf(await<BillingRepository::InvoiceList>([&](auto done) { repo->getInvoices(false, true, done); })); }},
        {"payments refreshed",
         [&] { return errorOf(await<BillingRepository::PaymentList>([&](auto done) { repo->getPaymentsMade(true, false, done); })); }},
        {"methods", [&] { return errorOf(await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); })); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<AppError> error = c.ask();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->text(), s().notNetworkConnect());
        // A read without refresh or paging is answered from the held list, so it succeeds offline
        // too.
        EXPECT_EQ(invoices(false).size(), 10);
        EXPECT_EQ(repo->invoicePage(), 2);
        EXPECT_EQ(payments(false).size(), 3);
        EXPECT_EQ(repo->paymentMethods().size(), 1);
        // Ten held open invoices of 1.0 each.
        EXPECT_EQ(repo->getBalanceDue(), 10.0);
    }
    EXPECT_EQ(api->requests(), requests);
}

TEST_F(BillingRepositoryTest, BeforeTheStatusIsKnownOnlyThePagedListsAskThePlatform)
{
    // The fields are written one by one because set() would change both: here the known status is
    // none while the platform would report wifi.
    network->status = NetworkStatus::none;
    network->platformStatus = NetworkStatus::wifi;
    network->checks = 0;

    // Refused at once, with the reason.
    auto methods = await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); });
    ASSERT_TRUE(methods->isError());
    EXPECT_EQ(methods->getError().text(), s().notNetworkConnect());
    // The balance has no way to carry the reason, so the caller gets the last known value, still
    // 0.0 in a new repository.
    EXPECT_EQ(balanceFromApi(), 0.0);
    // The three actions share a signature, so pointers to members let one loop check them.
    for (auto action : {&BillingRepository::stopRecurrent, &BillingRepository::doRecurrent,
                        &BillingRepository::disablePaymentMethod}) {
        auto r = await<bool>([&](auto done) { ((*repo).*action)(QStringLiteral("pm-1"), done); });
        ASSERT_TRUE(r->isError());
        EXPECT_EQ(r->getError().text(), s().notNetworkConnect());
    }
    EXPECT_EQ(api->requests(), 0);
    // The refusals came from the known status alone, without asking the platform.
    EXPECT_EQ(network->checks, 0);

    api->invoices << invoice(QStringLiteral("inv-1"));
    // Nothing is held yet, so even a read without refresh has to fetch. This path asks the
    // platform first, once, and goes ahead on its wifi.
    EXPECT_EQ(invoices(false), QStringList{"inv-1"});
    EXPECT_EQ(network->checks, 1);
}

TEST_F(BillingRepositoryTest, WithoutTheAdminFlagEverythingIsEmptyOrFalse)
{
    access->admin = false;
    api->invoices << invoice(QStringLiteral("inv-1"), 5.0);
    api->payments << payment(QStringLiteral("p1"));
    // Data is laid out for each list, so a request that slipped through would give a non-empty
    // answer instead of passing unnoticed.
    api->methods.push(QList<PaymentMethodModel>{method(QStringLiteral("m"), true)});

    // Reads without the flag succeed with nothing in them. An error would already fail the test
    // inside the helper.
    EXPECT_TRUE(invoices(true).isEmpty());
    EXPECT_TRUE(payments(true).isEmpty());
    EXPECT_TRUE(await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); })->value().isEmpty());
    EXPECT_EQ(balanceFromApi(), 0.0);
    EXPECT_EQ(repo->getBalanceDue(), 0.0);
    EXPECT_FALSE(await<bool>([&](auto done) { repo->doRecurrent(QStringLiteral("m"), done); })->value());

    // Paying or storing a card is refused with the localized text, unsent.
    InvoicePaymentModel card;
    card.createNewCreditCard(QStringLiteral("4111111111111111"), QStringLiteral("123"), QStringLiteral("12/30"),
                             QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("33101"), false);
    auto pay = await<bool>([&](auto done) { repo->makePayment(card, done); });
    ASSERT_TRUE(pay->isError());
    EXPECT_EQ(pay->getError().text(), s().forbidden());
    auto add = await<bool>([&](auto done) { repo->registerNewCreditCard(card, done); });
    EXPECT_EQ(add->getError().text(), s().forbidden());
    // Covers the whole test so far: neither the empty reads nor the refused payment and card
    // reached the service.
    EXPECT_EQ(api->requests(), 0);

    // The flag is read at every use.
    access->admin = true;
    EXPECT_EQ(invoices(true), QStringList{"inv-1"});
}

TEST_F(BillingRepositoryTest, BalanceOfTheOpenInvoices)
{
    // The open ones add up to 10.5 + 20.0 + 0.0 = 30.5. The 99.0 of `d` is left out because it is
    // paid.
    api->invoices = {invoice(QStringLiteral("a"), 10.5), invoice(QStringLiteral("b"), 20.0),
                     invoice(QStringLiteral("c"), 0.0), invoice(QStringLiteral("d"), 99.0, InvoiceStatus::PAID)};
    // Asking for the balance does not fetch: before a first answer it is 0.0.
    EXPECT_EQ(repo->getBalanceDue(), 0.0);
    EXPECT_EQ(balanceFromApi(), 30.5);
    EXPECT_EQ(repo->getBalanceDue(), 30.5);  // remembered while no invoices are held
    // The balance read left the held list alone: the list asks for itself.
    EXPECT_EQ(invoices(false).size(), 4);
    // Page 1 was asked for twice, once by the balance read and once by the list, because the
    // balance read does not fill the held list.
    EXPECT_EQ(api->invoicePages, (QList<int>{1, 1}));
    EXPECT_EQ(repo->getBalanceDue(), 30.5);

    // A failed read keeps the last balance, and is reported.
    api->invoiceScript.push(AppError::of(SocketException(QStringLiteral("No route to host"))));
    EXPECT_EQ(balanceFromApi(), 30.5);
    EXPECT_EQ(logger->reports.size(), 1);

    // Once the service holds no invoice at all, the balance the settings and home screens read is nothing.
    api->invoices.clear();
    // The four invoices are still held at this point, so the 0.0 must come from the fresh answer
    // and not from the held list.
    EXPECT_EQ(balanceFromApi(), 0.0);
}

TEST_F(BillingRepositoryTest, MethodsAreTheEnabledOnesAndAreHeld)
{
    // `b` is disabled and is filtered out of both the answer and what is held. The order of the
    // others is kept.
    api->methods.push(QList<PaymentMethodModel>{method(QStringLiteral("a"), true), method(QStringLiteral("b"), false),
                                                method(QStringLiteral("c"), true)});
    auto methods = await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); });
    EXPECT_EQ(ids(methods->value()), (QStringList{"a", "c"}));
    EXPECT_EQ(ids(repo->paymentMethods()), (QStringList{"a", "c"}));

    // A failure, or going offline, leaves the held methods.
    api->methods.push(AppError::of(ServerException::fromJson(500, {}, QStringLiteral("/x"))));
    EXPECT_TRUE(await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); })->isError());
    EXPECT_EQ(repo->paymentMethods().size(), 2);
    network->set(NetworkStatus::none);
    // If this request were sent, the script would answer a successful empty list. The error shows
    // that it was stopped before the service.
    EXPECT_TRUE(await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); })->isError());
    EXPECT_EQ(repo->paymentMethods().size(), 2);
}

TEST_F(BillingRepositoryTest, PaymentsByTypeAndNothingForAnUnknownType)
{
    InvoicePaymentModel request;
    // No kind of payment has type 0. The answer is a success carrying false, not an error, and
    // nothing is sent.
    request.type = 0;
    auto none = await<bool>([&](auto done) { repo->makePayment(request, done); });
    ASSERT_TRUE(none->isSuccess());
    EXPECT_FALSE(none->value());
    EXPECT_EQ(api->requests(), 0);

    request.newPaymentUsingNewACH(QStringLiteral("personal"), QStringLiteral("D"), QStringLiteral("D"), QString(),
                                  QStringLiteral("011000015"), QStringLiteral("000123456789"), QStringLiteral("inv-1"),
                                  false, false);
    EXPECT_TRUE(await<bool>([&](auto done) { repo->makePayment(request, done); })->value());
    ASSERT_EQ(api->paymentBodies.size(), 1);
    // The body as the model writes it, with the attempt's own key last.
    const auto withoutKey = [](const QString& body, QString* key) {
        const QString marker = QStringLiteral(",\"idempotencyKey\":\"");
        const qsizetype at = body.indexOf(marker);
        // Without a key the body comes back whole and the output stays untouched, so the length
        // checks below would fail on an empty string.
        if (at < 0) return body;
        *key = body.mid(at + marker.size(), body.size() - at - marker.size() - 2);
        return body.left(at) + QLatin1Char('}');
    };
    QString firstKey, secondKey;
    EXPECT_EQ(withoutKey(api->paymentBodies[0], &firstKey), request.newPaymentUsingNewACHToJson());
    // Paying needs no network check of its own.
    network->set(NetworkStatus::none);
    // The type chooses which JSON form is sent. With 3 the body must equal the existing-method
    // form, where the request before it gave the new-ACH form.
    request.type = 3;
    request.token = QStringLiteral("tok");
    request.invoiceId = QStringLiteral("inv-2");
    EXPECT_TRUE(await<bool>([&](auto done) { repo->makePayment(request, done); })->value());
    EXPECT_EQ(withoutKey(api->paymentBodies[1], &secondKey), request.newPaymentUsingExistMethodToJson());
    EXPECT_EQ(firstKey.size(), 36);
    EXPECT_EQ(secondKey.size(), 36);
    // Two payments must not share a key.
    EXPECT_NE(firstKey, secondKey);

    // A validation answer reaches the screen as its localized text.
    api->paid.push(AppError::of(ServerException::validationError(400, QJsonObject{{QStringLiteral("detail"), QStringLiteral("Card number is invalid")}})));
    InvoicePaymentModel card;
    card.createNewCreditCard(QStringLiteral("4111111111111112"), QStringLiteral("123"), QStringLiteral("12/30"),
                             QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("33101"), false);
    auto refused = await<bool>([&](auto done) { repo->registerNewCreditCard(card, done); });
    ASSERT_TRUE(refused->isError());
    // Read from the exception inside the error: the English `detail` pushed above has become the
    // localized sentence.
    EXPECT_EQ(refused->getError().as<ServerException>()->message(), s().invalidCardNumber());
    // A stored card goes out exactly as the model writes it, with no key added.
    EXPECT_EQ(api->cardBodies[0], card.newCreditCardToJson());
}

TEST_F(BillingRepositoryTest, CleanCacheForgetsEverythingHeld)
{
    for (int i = 1; i <= 12; ++i) api->invoices << invoice(QStringLiteral("inv-%1").arg(i), 2.0);
    for (int i = 1; i <= 10; ++i) api->payments << payment(QStringLiteral("p%1").arg(i));
    api->methods.push(QList<PaymentMethodModel>{method(QStringLiteral("a"), true)});
    invoices(true);
    payments(true);
    await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); });
    // Only the held page counts: ten invoices of 2.0 make 20.0, not the 24.0 of all twelve at the
    // service.
    EXPECT_EQ(repo->getBalanceDue(), 20.0);

    repo->cleanCache();
    EXPECT_EQ(repo->invoicePage(), 1);
    EXPECT_EQ(repo->paymentPage(), 1);
    EXPECT_TRUE(repo->paymentMethods().isEmpty());
    EXPECT_EQ(repo->getBalanceDue(), 0.0);

    // The next account's first look asks the service again.
    api->invoices = {invoice(QStringLiteral("next-1"))};
    // A read without refresh fetches again because nothing is held, and it must start at page 1.
    // With the counter left at 2 it would get an empty page.
    EXPECT_EQ(invoices(false), QStringList{"next-1"});
}

TEST_F(BillingRepositoryTest, AnswersInFlightAtCleanCacheChangeNothingHeld)
{
    for (int i = 1; i <= 10; ++i) api->invoices << invoice(QStringLiteral("old-%1").arg(i), 3.0);
    api->methods.push(QList<PaymentMethodModel>{method(QStringLiteral("old"), true)});
    // Requests go out but stay unanswered until released. The list and the balance both use the
    // invoice script, hence the two held answers waited for below.
    api->invoiceScript.hold = api->methods.hold = true;

    std::optional<Result<BillingRepository::InvoiceList>> list;
    repo->getInvoices(true, false, [&](auto r) { list.emplace(std::move(r)); });
    std::optional<Result<QList<PaymentMethodModel>>> methods;
    repo->getPaymentsMethod([&](auto r) { methods.emplace(std::move(r)); });
    std::optional<double> balance;
    repo->getBalanceDueFromApi([&](double b) { balance = b; });
    // The requests must have reached the fake before the cache is cleared, otherwise they would
    // count as new ones and their answers would rightly be kept.
    ASSERT_TRUE(waitUntil([&] { return api->invoiceScript.held.size() == 2 && api->methods.held.size() == 1; }));

    repo->cleanCache();
    api->invoiceScript.release();
    api->methods.release();
    ASSERT_TRUE(waitUntil([&] { return list && methods && balance; }));
    // Ten old invoices, 30.0 in all, arrive after the clearing. Each caller is still answered, so
    // no screen waits for good, but with an empty list and 0.0.
    EXPECT_TRUE(list->value()->isEmpty());
    EXPECT_EQ(*balance, 0.0);
    EXPECT_TRUE(repo->paymentMethods().isEmpty());
    EXPECT_EQ(repo->getBalanceDue(), 0.0);
    // A full page arrived, yet the counter did not move to 2, so the next account starts at the
    // first page.
    EXPECT_EQ(repo->invoicePage(), 1);
}

TEST_F(BillingRepositoryTest, AFailedFetchKeepsTheListAndReportsTheError)
{
    for (int i = 1; i <= 10; ++i) api->invoices << invoice(QStringLiteral("inv-%1").arg(i));
    invoices(true);
    // Taken by the request for page 2. The host lookup text is for the log; the caller gets the
    // localized text.
    api->invoiceScript.push(AppError::of(SocketException(QStringLiteral("Failed host lookup: 'api.example'"))));
    auto failed = await<BillingRepository::InvoiceList>([&](auto done) { repo->getInvoices(false, true, done); });
    ASSERT_TRUE(failed->isError());
    EXPECT_EQ(failed->getError().text(), s().notNetworkConnect());
    // The failed page is not skipped: the next paging call asks for page 2 again.
    EXPECT_EQ(repo->invoicePage(), 2);
    EXPECT_EQ(invoices(false).size(), 10);
    EXPECT_EQ(logger->reports.size(), 1);
}

// A payment that may have been made (accepted, or without a known outcome)
// leaves its invoice pending: a second payment is refused unsent until a
// list from the service shows the invoice again.
TEST_F(BillingRepositoryTest, APaymentThatMayHaveBeenMadeLeavesItsInvoicePending)
{
    using Outcome = std::variant<bool, AppError>;
    // A row is the outcome of a first payment with what must follow from it: whether the invoice
    // is then pending, and the text the user gets.
    struct Case {
        const char* what;
        Outcome outcome;
        bool pending;
        QString said;  // the error's text; none for an accepted payment
    };
    const auto server = [](int status, const char* detail) {
        return AppError::of(ServerException::validationError(status, QJsonObject{{QStringLiteral("detail"), QString::fromLatin1(detail)}}));
    };
    using Kind = SocketException::Kind;
    // The kind is given apart from the words, so the same message can stand in two rows:
    // "Connection refused" leaves the invoice pending as `cut`, but not as `neverConnected`.
    const auto socket = [](const char* message, Kind kind) {
        return AppError::of(SocketException(QString::fromLatin1(message), kind));
    };
    // The invoice stays free only where the payment surely was not taken: the card was refused or
    // no connection was made. The three rows with status 400 end differently, so the status alone
    // does not decide.
    const std::vector<Case> cases{
        {"accepted", true, true, {}},
        {"timed out", socket("Connection timed out", Kind::cut), true, s().paymentOutcomeUnknown()},
        {"connection cut", socket("Connection closed by the server", Kind::cut), true, s().paymentOutcomeUnknown()},
        // The transport sent it again after a cut, and the new connection
        // was refused: the first one may have been taken.
        {"refused once it went out", socket("Connection refused", Kind::cut), true, s().paymentOutcomeUnknown()},
        {"service error", AppError::of(ServerException::fromJson(502, {}, QStringLiteral("/x"))), true,
         s().paymentOutcomeUnknown()},
        {"answer cut short", AppError(s().answerCutShort()), true, s().paymentOutcomeUnknown()},
        // The service answered, but its answer was too large or sent the
        // client elsewhere: it may have taken the payment.
        {"answer too large", AppError(s().answerTooLarge()), true, s().paymentOutcomeUnknown()},
        {"redirect refused", AppError(s().redirectRefused()), true, s().paymentOutcomeUnknown()},
        {"no longer open", server(400, "The invoice is not open"), true, s().invoiceNotOpen()},
        {"sent before", server(400, "This payment was already sent"), true, s().paymentAlreadySent()},
        {"card refused", server(400, "Card number is invalid"), false, s().invalidCardNumber()},
        {"connection refused", socket("Connection refused", Kind::neverConnected), false, s().notNetworkConnect()},
        {"no such host", socket("Failed host lookup: 'api.example'", Kind::neverConnected), false,
         s().notNetworkConnect()},
        // Decided by the kind, not by the words of the log text.
        {"never connected, whatever it is called", socket("Conexión rechazada", Kind::neverConnected), false,
         s().notNetworkConnect()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InvoicePaymentModel request;
        request.type = InvoicePaymentModel::kStoredMethod;
        request.token = QStringLiteral("tok");
        // Each row pays its own invoice, so a pending mark from one cannot block the next. The
        // numbers follow the table: inv-1 was accepted, inv-2 timed out, inv-3 was cut.
        request.invoiceId = QStringLiteral("inv-%1").arg(++n);
        if (const bool* accepted = std::get_if<bool>(&c.outcome)) api->paid.push(*accepted);
        else api->paid.push(std::get<AppError>(c.outcome));
        auto first = await<bool>([&](auto done) { repo->makePayment(request, done); });
        if (c.said.isEmpty()) {
            EXPECT_TRUE(first->isSuccess() && first->value());
        } else {
            ASSERT_TRUE(first->isError());
            // Goes through the translation in ErrorHandlerBloC, so exceptions and plain texts are
            // compared in the same way.
            EXPECT_EQ(ErrorHandlerBloC::getResponseError(first->getError()), c.said);
        }
        EXPECT_EQ(repo->paymentPending(request.invoiceId), c.pending);

        // Counted between the two attempts, so only the second one can change it.
        const qsizetype sent = api->paymentBodies.size();
        auto second = await<bool>([&](auto done) { repo->makePayment(request, done); });
        if (c.pending) {
            ASSERT_TRUE(second->isError());
            EXPECT_EQ(second->getError().text(), s().paymentAwaitingReload());
            EXPECT_EQ(api->paymentBodies.size(), sent);
        } else {
            // The second attempt finds the script empty and is accepted by the fallback, so this
            // invoice is pending from here on as well.
            EXPECT_EQ(api->paymentBodies.size(), sent + 1);
        }
    }

    // A list the service answers settles the invoices it shows, whatever their state.
    api->invoices = {invoice(QStringLiteral("inv-1"), 1.0, InvoiceStatus::PAID), invoice(QStringLiteral("inv-2"))};
    // inv-1 comes back paid and inv-2 open, and both are settled. inv-3 is not in the answer, so
    // it stays pending.
    invoices(true);
    EXPECT_FALSE(repo->paymentPending(QStringLiteral("inv-1")));
    EXPECT_FALSE(repo->paymentPending(QStringLiteral("inv-2")));
    EXPECT_TRUE(repo->paymentPending(QStringLiteral("inv-3")));
    // Offline nothing is settled.
    network->set(NetworkStatus::none);
    api->invoices << invoice(QStringLiteral("inv-3"));
    await<BillingRepository::InvoiceList>([&](auto done) { repo->getInvoices(true, false, done); });
    // The service would show inv-3 by now, but the refresh is refused before it is sent, so no
    // answer can settle it.
    EXPECT_TRUE(repo->paymentPending(QStringLiteral("inv-3")));
}

// A list asked for before the payment was accepted may show the invoice still
// open: it settles nothing. Signing out forgets what was pending.
TEST_F(BillingRepositoryTest, OnlyAListAskedForAfterThePaymentSettlesIt)
{
    api->invoices = {invoice(QStringLiteral("inv-1"))};
    api->invoiceScript.hold = true;
    std::optional<Result<BillingRepository::InvoiceList>> early;
    repo->getInvoices(true, false, [&](auto r) { early.emplace(std::move(r)); });
    // Makes sure the list was asked for before the payment starts, which is the order under test.
    ASSERT_TRUE(waitUntil([&] { return api->invoiceScript.held.size() == 1; }));

    InvoicePaymentModel request;
    request.type = InvoicePaymentModel::kStoredMethod;
    request.token = QStringLiteral("tok");
    request.invoiceId = QStringLiteral("inv-1");
    // Payments use another script, which is not held, so this one completes while the list still
    // waits.
    EXPECT_TRUE(await<bool>([&](auto done) { repo->makePayment(request, done); })->value());
    api->invoiceScript.release();
    ASSERT_TRUE(waitUntil([&] { return early.has_value(); }));
    // The early list still reaches its caller with its invoice. It only has no say in what is
    // pending.
    EXPECT_EQ(ids(*early->value()), QStringList{"inv-1"});
    EXPECT_TRUE(repo->paymentPending(QStringLiteral("inv-1")));

    // From here the list is answered again without a release. The refresh starts after the
    // payment, so it may settle it.
    api->invoiceScript.hold = false;
    invoices(true);
    EXPECT_FALSE(repo->paymentPending(QStringLiteral("inv-1")));

    // A settled invoice can be paid again. This makes it pending once more, so that clearing the
    // cache has something to forget.
    EXPECT_TRUE(await<bool>([&](auto done) { repo->makePayment(request, done); })->value());
    repo->cleanCache();
    EXPECT_FALSE(repo->paymentPending(QStringLiteral("inv-1")));
}

} // namespace
