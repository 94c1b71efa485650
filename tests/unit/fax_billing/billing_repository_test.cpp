#include "await.h"
#include "fakes.h"

#include "data/repositories_impl/billing_repository_impl.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "support/current_strings.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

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

template <class T>
QStringList ids(const QList<T>& list)
{
    QStringList out;
    for (const T& item : list) out << item.id;
    return out;
}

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

class BillingRepositoryTest : public ::testing::Test {
protected:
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
    std::shared_ptr<FakeAccessManager> access = std::make_shared<FakeAccessManager>();
    std::shared_ptr<BillingRepositoryImpl> repo = std::make_shared<BillingRepositoryImpl>(
        api, logger, network, user, [this] { return std::static_pointer_cast<AccessManager>(access); });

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
    double balanceFromApi()
    {
        std::optional<double> out;
        repo->getBalanceDueFromApi([&](double b) { out = b; });
        EXPECT_FALSE(out) << "answered inside the call";
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out.value_or(-1);
    }
};

TEST_F(BillingRepositoryTest, TwentyFiveInvoicesArePagedAndRepeatsDropped)
{
    for (int i = 1; i <= 25; ++i) api->invoices << invoice(QStringLiteral("inv-%1").arg(i));

    EXPECT_EQ(invoices(true), range("inv-", 1, 10));
    EXPECT_EQ(repo->invoicePage(), 2);
    EXPECT_EQ(invoices(false, true), range("inv-", 1, 20));
    EXPECT_EQ(repo->invoicePage(), 3);
    EXPECT_EQ(invoices(false, true), range("inv-", 1, 25));
    EXPECT_EQ(repo->invoicePage(), 3);  // a short page is asked for again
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
    const BillingRepository::InvoiceList held = first->value();
    invoices(false, true);
    EXPECT_EQ(held->size(), 15);
    // A refresh starts a new list; the old one stays as it was.
    invoices(true);
    EXPECT_EQ(held->size(), 15);
}

TEST_F(BillingRepositoryTest, ALaterPageDropsOnlyRepeatsOfTheLastTenHeld)
{
    for (int i = 1; i <= 10; ++i) api->payments << payment(QStringLiteral("p%1").arg(i));
    api->payments << payment(QStringLiteral("p11")) << payment(QStringLiteral("p12"));
    EXPECT_EQ(payments(true), range("p", 1, 10));
    EXPECT_EQ(payments(false, true), range("p", 1, 12));  // 12 held, page stays 2
    EXPECT_EQ(repo->paymentPage(), 2);

    // Page 2 again, now answered with repeats of held 3..12, one of held 1..2
    // (too old to count as a repeat) and a new one.
    api->paymentScript.push(QList<PaymentMadeModel>{payment(QStringLiteral("p2")), payment(QStringLiteral("p3")),
                                                    payment(QStringLiteral("p12")), payment(QStringLiteral("p13"))});
    EXPECT_EQ(payments(false, true), range("p", 1, 12) + (QStringList{"p2", "p13"}));
}

TEST_F(BillingRepositoryTest, RefreshOfflineEmptiesTheHeldList)
{
    for (int i = 1; i <= 3; ++i) api->invoices << invoice(QStringLiteral("inv-%1").arg(i));
    EXPECT_EQ(invoices(true).size(), 3);
    network->set(NetworkStatus::none);
    EXPECT_TRUE(invoices(true).isEmpty());
    EXPECT_EQ(api->invoicePages.size(), 1);
}

TEST_F(BillingRepositoryTest, BeforeTheStatusIsKnownOnlyThePagedListsAskThePlatform)
{
    network->status = NetworkStatus::none;
    network->platformStatus = NetworkStatus::wifi;
    network->checks = 0;

    auto methods = await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); });
    EXPECT_TRUE(methods->value().isEmpty());
    EXPECT_EQ(balanceFromApi(), 0.0);
    for (auto action : {&BillingRepository::stopRecurrent, &BillingRepository::doRecurrent,
                        &BillingRepository::disablePaymentMethod}) {
        auto r = await<bool>([&](auto done) { ((*repo).*action)(QStringLiteral("pm-1"), done); });
        EXPECT_FALSE(r->value());
    }
    EXPECT_EQ(api->requests(), 0);
    EXPECT_EQ(network->checks, 0);

    api->invoices << invoice(QStringLiteral("inv-1"));
    EXPECT_EQ(invoices(false), QStringList{"inv-1"});
    EXPECT_EQ(network->checks, 1);
}

TEST_F(BillingRepositoryTest, WithoutTheAdminFlagEverythingIsEmptyOrFalse)
{
    access->admin = false;
    api->invoices << invoice(QStringLiteral("inv-1"), 5.0);
    api->payments << payment(QStringLiteral("p1"));
    api->methods.push(QList<PaymentMethodModel>{method(QStringLiteral("m"), true)});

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
    EXPECT_EQ(api->requests(), 0);

    // The flag is read at every use.
    access->admin = true;
    EXPECT_EQ(invoices(true), QStringList{"inv-1"});
}

TEST_F(BillingRepositoryTest, BalanceOfTheOpenInvoices)
{
    api->invoices = {invoice(QStringLiteral("a"), 10.5), invoice(QStringLiteral("b"), 20.0),
                     invoice(QStringLiteral("c"), 0.0), invoice(QStringLiteral("d"), 99.0, InvoiceStatus::PAID)};
    EXPECT_EQ(repo->getBalanceDue(), 0.0);
    EXPECT_EQ(balanceFromApi(), 30.5);
    EXPECT_EQ(repo->getBalanceDue(), 30.5);  // remembered while no invoices are held
    // The balance read left the held list alone: the list asks for itself.
    EXPECT_EQ(invoices(false).size(), 4);
    EXPECT_EQ(api->invoicePages, (QList<int>{1, 1}));
    EXPECT_EQ(repo->getBalanceDue(), 30.5);

    // A failed read keeps the last balance, and is reported.
    api->invoiceScript.push(AppError::of(SocketException(QStringLiteral("No route to host"))));
    EXPECT_EQ(balanceFromApi(), 30.5);
    EXPECT_EQ(logger->reports.size(), 1);

    // Once the service holds no invoice at all, the balance the settings and home screens read is nothing.
    api->invoices.clear();
    EXPECT_EQ(balanceFromApi(), 0.0);
}

TEST_F(BillingRepositoryTest, MethodsAreTheEnabledOnesAndAreHeld)
{
    api->methods.push(QList<PaymentMethodModel>{method(QStringLiteral("a"), true), method(QStringLiteral("b"), false),
                                                method(QStringLiteral("c"), true)});
    auto methods = await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); });
    EXPECT_EQ(ids(methods->value()), (QStringList{"a", "c"}));
    EXPECT_EQ(ids(repo->paymentMethods()), (QStringList{"a", "c"}));

    // A failure leaves the held methods; going offline empties them.
    api->methods.push(AppError::of(ServerException::fromJson(500, {}, QStringLiteral("/x"))));
    EXPECT_TRUE(await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); })->isError());
    EXPECT_EQ(repo->paymentMethods().size(), 2);
    network->set(NetworkStatus::none);
    await<QList<PaymentMethodModel>>([&](auto done) { repo->getPaymentsMethod(done); });
    EXPECT_TRUE(repo->paymentMethods().isEmpty());
}

TEST_F(BillingRepositoryTest, PaymentsByTypeAndNothingForAnUnknownType)
{
    InvoicePaymentModel request;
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
    EXPECT_EQ(api->paymentBodies[0], request.newPaymentUsingNewACHToJson());
    // Paying needs no network check of its own.
    network->set(NetworkStatus::none);
    request.type = 3;
    request.token = QStringLiteral("tok");
    EXPECT_TRUE(await<bool>([&](auto done) { repo->makePayment(request, done); })->value());
    EXPECT_EQ(api->paymentBodies[1], request.newPaymentUsingExistMethodToJson());

    // A validation answer reaches the screen as its localized text.
    api->paid.push(AppError::of(ServerException::validationError(400, QJsonObject{{QStringLiteral("detail"), QStringLiteral("Card number is invalid")}})));
    InvoicePaymentModel card;
    card.createNewCreditCard(QStringLiteral("4111111111111112"), QStringLiteral("123"), QStringLiteral("12/30"),
                             QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("33101"), false);
    auto refused = await<bool>([&](auto done) { repo->registerNewCreditCard(card, done); });
    ASSERT_TRUE(refused->isError());
    EXPECT_EQ(refused->getError().as<ServerException>()->message(), s().invalidCardNumber());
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
    EXPECT_EQ(repo->getBalanceDue(), 20.0);

    repo->cleanCache();
    EXPECT_EQ(repo->invoicePage(), 1);
    EXPECT_EQ(repo->paymentPage(), 1);
    EXPECT_TRUE(repo->paymentMethods().isEmpty());
    EXPECT_EQ(repo->getBalanceDue(), 0.0);

    // The next account's first look asks the service again.
    api->invoices = {invoice(QStringLiteral("next-1"))};
    EXPECT_EQ(invoices(false), QStringList{"next-1"});
}

TEST_F(BillingRepositoryTest, AnswersInFlightAtCleanCacheChangeNothingHeld)
{
    for (int i = 1; i <= 10; ++i) api->invoices << invoice(QStringLiteral("old-%1").arg(i), 3.0);
    api->methods.push(QList<PaymentMethodModel>{method(QStringLiteral("old"), true)});
    api->invoiceScript.hold = api->methods.hold = true;

    std::optional<Result<BillingRepository::InvoiceList>> list;
    repo->getInvoices(true, false, [&](auto r) { list.emplace(std::move(r)); });
    std::optional<Result<QList<PaymentMethodModel>>> methods;
    repo->getPaymentsMethod([&](auto r) { methods.emplace(std::move(r)); });
    std::optional<double> balance;
    repo->getBalanceDueFromApi([&](double b) { balance = b; });
    ASSERT_TRUE(waitUntil([&] { return api->invoiceScript.held.size() == 2 && api->methods.held.size() == 1; }));

    repo->cleanCache();
    api->invoiceScript.release();
    api->methods.release();
    ASSERT_TRUE(waitUntil([&] { return list && methods && balance; }));
    EXPECT_TRUE(list->value()->isEmpty());
    EXPECT_EQ(*balance, 0.0);
    EXPECT_TRUE(repo->paymentMethods().isEmpty());
    EXPECT_EQ(repo->getBalanceDue(), 0.0);
    EXPECT_EQ(repo->invoicePage(), 1);
}

TEST_F(BillingRepositoryTest, AFailedFetchKeepsTheListAndReportsTheError)
{
    for (int i = 1; i <= 10; ++i) api->invoices << invoice(QStringLiteral("inv-%1").arg(i));
    invoices(true);
    api->invoiceScript.push(AppError::of(SocketException(QStringLiteral("Failed host lookup: 'api.example'"))));
    auto failed = await<BillingRepository::InvoiceList>([&](auto done) { repo->getInvoices(false, true, done); });
    ASSERT_TRUE(failed->isError());
    EXPECT_EQ(failed->getError().text(), s().notNetworkConnect());
    EXPECT_EQ(repo->invoicePage(), 2);
    EXPECT_EQ(invoices(false).size(), 10);
    EXPECT_EQ(logger->reports.size(), 1);
}

} // namespace
