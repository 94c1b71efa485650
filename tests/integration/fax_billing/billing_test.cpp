#include "fax_billing_fixture.h"

#include "domain/exceptions/server_exception.h"
#include "support/current_strings.h"

namespace {

using BillingTest = FaxBillingFixture;

template <class T>
QStringList ids(const QList<T>& list)
{
    QStringList out;
    for (const T& item : list) out << item.id;
    return out;
}

QStringList invoiceIds(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i) out << QStringLiteral("inv-%1").arg(i, 4, 10, QLatin1Char('0'));
    return out;
}

TEST_F(BillingTest, TwentyFiveInvoicesThroughTheRepository)
{
    signInAdmin();
    auto walk = [&](bool refresh, bool paginate) {
        auto r = await<BillingRepository::InvoiceList>([&](auto done) { billingRepo->getInvoices(refresh, paginate, done); });
        EXPECT_TRUE(r && r->isSuccess()) << (r && r->isError() ? r->getError().describe().toStdString() : "");
        return r && r->isSuccess() ? ids(*r->value()) : QStringList();
    };
    EXPECT_EQ(walk(true, false), invoiceIds(1, 10));
    EXPECT_EQ(walk(false, true), invoiceIds(1, 20));
    EXPECT_EQ(walk(false, true), invoiceIds(1, 25));
    EXPECT_EQ(walk(false, true), invoiceIds(1, 25));
    EXPECT_EQ(billingRepo->invoicePage(), 3);
    // Three open invoices in the fixture: 49.50, 59.50 and 69.50.
    EXPECT_DOUBLE_EQ(billingRepo->getBalanceDue(), 178.5);

    auto payments = await<BillingRepository::PaymentList>([&](auto done) { billingRepo->getPaymentsMade(true, false, done); });
    ASSERT_TRUE(payments && payments->isSuccess());
    EXPECT_EQ(payments->value()->size(), 10);
    auto more = await<BillingRepository::PaymentList>([&](auto done) { billingRepo->getPaymentsMade(false, true, done); });
    EXPECT_EQ(more->value()->size(), 12);
    EXPECT_EQ(more->value()->front().number, QStringLiteral("7100"));
    EXPECT_EQ(more->value()->front().invoice.status, InvoiceStatus::PAID);

    std::optional<double> balance;
    billingRepo->getBalanceDueFromApi([&](double b) { balance = b; });
    ASSERT_TRUE(waitUntil([&] { return balance.has_value(); }));
    EXPECT_DOUBLE_EQ(*balance, 178.5);
}

TEST_F(BillingTest, MethodsRecurrentSwitchAndDisabling)
{
    signInAdmin();
    auto methods = [&] {
        auto r = await<QList<PaymentMethodModel>>([&](auto done) { billingRepo->getPaymentsMethod(done); });
        EXPECT_TRUE(r && r->isSuccess()) << (r && r->isError() ? r->getError().describe().toStdString() : "");
        return r && r->isSuccess() ? r->value() : QList<PaymentMethodModel>();
    };
    auto recurrent = [](const QList<PaymentMethodModel>& list) {
        QStringList out;
        for (const PaymentMethodModel& m : list)
            if (m.isRecurrent) out << m.id;
        return out;
    };
    const QList<PaymentMethodModel> first = methods();
    EXPECT_EQ(ids(first), (QStringList{"pm-visa", "pm-mc", "pm-ach"}));  // pm-old is disabled
    EXPECT_EQ(recurrent(first), QStringList{"pm-visa"});
    EXPECT_EQ(first[0].creditCardType, CreditCardType::VISA);
    EXPECT_EQ(first[1].last_name, QString());
    EXPECT_EQ(first[2].type, PaymentMethodType::ACH);
    EXPECT_EQ(first[2].last_digits, QStringLiteral("****"));
    EXPECT_EQ(ids(billingRepo->paymentMethods()), ids(first));

    auto act = [&](auto action, const char* id) {
        auto r = await<bool>([&](auto done) { ((*billingRepo).*action)(QLatin1String(id), done); });
        EXPECT_TRUE(r && r->isSuccess() && r->value()) << id;
    };
    act(&BillingRepository::doRecurrent, "pm-mc");
    EXPECT_EQ(recurrent(methods()), QStringList{"pm-mc"});
    act(&BillingRepository::stopRecurrent, "pm-mc");
    EXPECT_TRUE(recurrent(methods()).isEmpty());
    act(&BillingRepository::disablePaymentMethod, "pm-ach");
    EXPECT_EQ(ids(methods()), (QStringList{"pm-visa", "pm-mc"}));

    auto missing = await<bool>([&](auto done) { billingRepo->doRecurrent(QStringLiteral("pm-none"), done); });
    ASSERT_TRUE(missing->isError());
    EXPECT_EQ(missing->getError().as<ServerException>()->code(), 404);
}

TEST_F(BillingTest, AFailingCustomerLookupStillListsTheMethods)
{
    signInAdmin();
    QJsonObject body = tokenBody();
    body.insert(QStringLiteral("fail"), true);
    controlCall("POST", ApiRoute("/_test/billing/customers"), body);
    auto r = await<QList<PaymentMethodModel>>([&](auto done) { billingRepo->getPaymentsMethod(done); });
    ASSERT_TRUE(r && r->isSuccess()) << r->getError().describe().toStdString();
    EXPECT_EQ(r->value().size(), 3);
    for (const PaymentMethodModel& m : r->value()) EXPECT_FALSE(m.isRecurrent) << m.id.toStdString();
}

TEST_F(BillingTest, PdfsAreSavedAsServed)
{
    signInAdmin();
    auto invoice = await<QString>([&](auto done) {
        billingRepo->getInvoiceDocument(QStringLiteral("inv-0004"), document(QStringLiteral("invoice_INV-24004")), done);
    });
    ASSERT_TRUE(invoice && invoice->isSuccess()) << invoice->getError().describe().toStdString();
    EXPECT_EQ(fileBytes(invoice->value()), serviceDocument("invoice.pdf"));
    auto payment = await<QString>([&](auto done) {
        billingRepo->getPaymentDocument(QStringLiteral("txn-0001"), document(QStringLiteral("payment_7100")), done);
    });
    ASSERT_TRUE(payment && payment->isSuccess()) << payment->getError().describe().toStdString();
    EXPECT_EQ(fileBytes(payment->value()), serviceDocument("payment.pdf"));
    QFile::remove(invoice->value());
    QFile::remove(payment->value());

    auto unknown = await<QString>([&](auto done) {
        billingRepo->getInvoiceDocument(QStringLiteral("inv-none"), document(QStringLiteral("x")), done);
    });
    ASSERT_TRUE(unknown->isError());
    EXPECT_EQ(unknown->getError().as<ServerException>()->code(), 404);
}

TEST_F(BillingTest, PayingAnInvoiceEveryWay)
{
    signInAdmin();
    auto pay = [&](const InvoicePaymentModel& request) {
        return await<bool>([&](auto done) { billingRepo->makePayment(request, done); });
    };

    InvoicePaymentModel badCard;
    badCard.newPaymentUsingNewCreditCard(QStringLiteral("4111111111111112"), QStringLiteral("123"),
                                         QStringLiteral("12/39"), QStringLiteral("Dana"), QStringLiteral("Demo"),
                                         QStringLiteral("33101"), QStringLiteral("inv-0001"), true, false);
    auto refused = pay(badCard);
    ASSERT_TRUE(refused && refused->isError());
    const auto* validation = refused->getError().as<ServerException>();
    ASSERT_TRUE(validation) << refused->getError().describe().toStdString();
    EXPECT_EQ(validation->code(), 400);
    EXPECT_EQ(validation->message(), s().invalidCardNumber());

    InvoicePaymentModel card;
    card.newPaymentUsingNewCreditCard(QStringLiteral("4111111111111111"), QStringLiteral("123"), QStringLiteral("12/39"),
                                      QStringLiteral("Dana"), QStringLiteral("Demo"), QStringLiteral("33101"),
                                      QStringLiteral("inv-0001"), true, true);
    auto byCard = pay(card);
    ASSERT_TRUE(byCard && byCard->isSuccess()) << byCard->getError().describe().toStdString();
    EXPECT_TRUE(byCard->value());

    InvoicePaymentModel ach;
    ach.newPaymentUsingNewACH(QStringLiteral("bussines"), QStringLiteral("Dana"), QStringLiteral("Demo"),
                              QStringLiteral("Acme Plumbing"), QStringLiteral("011000015"),
                              QStringLiteral("000123456789"), QStringLiteral("inv-0002"), false, false);
    auto byAch = pay(ach);
    ASSERT_TRUE(byAch && byAch->isSuccess()) << byAch->getError().describe().toStdString();

    InvoicePaymentModel stored;
    stored.token = QStringLiteral("tok_mc_4444");
    stored.invoiceId = QStringLiteral("inv-0003");
    stored.type = InvoicePaymentModel::kStoredMethod;
    auto byStored = pay(stored);
    ASSERT_TRUE(byStored && byStored->isSuccess()) << byStored->getError().describe().toStdString();

    // Nothing is left to pay; the kept card pays the recurring billing.
    auto invoices = await<BillingRepository::InvoiceList>([&](auto done) { billingRepo->getInvoices(true, false, done); });
    ASSERT_TRUE(invoices && invoices->isSuccess());
    EXPECT_EQ(billingRepo->getBalanceDue(), 0.0);
    auto methods = await<QList<PaymentMethodModel>>([&](auto done) { billingRepo->getPaymentsMethod(done); });
    ASSERT_EQ(methods->value().size(), 4);
    EXPECT_EQ(methods->value().last().last_digits, QStringLiteral("1111"));
    EXPECT_TRUE(methods->value().last().isRecurrent);
    auto payments = await<BillingRepository::PaymentList>([&](auto done) { billingRepo->getPaymentsMade(true, false, done); });
    EXPECT_EQ(payments->value()->front().invoice.id, QStringLiteral("inv-0003"));

    // Paying a paid invoice is refused with the service's reason, and the
    // invoice waits for the next list before it may be tried again.
    auto again = pay(stored);
    ASSERT_TRUE(again->isError());
    EXPECT_EQ(again->getError().as<ServerException>()->message(), s().invoiceNotOpen());
    EXPECT_TRUE(billingRepo->paymentPending(QStringLiteral("inv-0003")));
}

TEST_F(BillingTest, AddingACard)
{
    signInAdmin();
    InvoicePaymentModel card;
    card.createNewCreditCard(QStringLiteral("5555555555554444"), QStringLiteral("321"), QStringLiteral("01/39"),
                             QStringLiteral("Dana"), QStringLiteral("Demo"), QStringLiteral("33101"), false);
    auto added = await<bool>([&](auto done) { billingRepo->registerNewCreditCard(card, done); });
    ASSERT_TRUE(added && added->isSuccess()) << added->getError().describe().toStdString();
    EXPECT_TRUE(added->value());
    auto methods = await<QList<PaymentMethodModel>>([&](auto done) { billingRepo->getPaymentsMethod(done); });
    ASSERT_EQ(methods->value().size(), 4);
    EXPECT_EQ(methods->value().last().creditCardType, CreditCardType::MASTERCARD);
    EXPECT_EQ(methods->value().last().last_digits, QStringLiteral("4444"));
}

TEST_F(BillingTest, TheServiceRefusesBillingToOtherUsers)
{
    signInDemo();
    auto refused = run<QList<InvoiceModel>>([&](auto ok, auto fail) { billingApi->getInvoices(domain, 10, 1, ok, fail); });
    ASSERT_TRUE(refused.error);
    const auto* server = refused.error->as<ServerException>();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->code(), 403);
    EXPECT_EQ(server->message(), s().forbidden());
    EXPECT_EQ(server->path(), QStringLiteral("/api/billing/invoices/domain/"));
}

} // namespace
