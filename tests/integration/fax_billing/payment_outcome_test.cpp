// What the billing repository makes of a payment whose answer never came,
// by how far the request got: once it went out the service may have taken
// it, and the invoice waits, said to be of unknown outcome, until a list
// shows it again; a payment that never left may be made again at once.
#include "fax_billing_fixture.h"

#include "domain/exceptions/socket_exception.h"
#include "support/current_strings.h"
#include "support/loopback_https_server.h"
#include "ui/base/bloc/error_handler_bloc.h"

#include <QJsonArray>
#include <QTcpServer>

namespace {

class PaymentOutcomeTest : public FaxBillingFixture {
protected:
    void SetUp() override
    {
        FaxBillingFixture::SetUp();
        if (HasFatalFailure()) return;
        signInAdmin();
    }
    void TearDown() override
    {
        if (!token().isEmpty()) controlCall("POST", ApiRoute("/_test/billing/payments"), tokenBody());
        FaxBillingFixture::TearDown();
    }

    // The billing repository on its own client of `origin`.
    std::shared_ptr<BillingRepositoryImpl> repositoryOn(const QString& origin, const QSslConfiguration& trust)
    {
        auto handler = std::make_shared<NetworkHandler>(tokens, logger, origin, trust);
        return std::make_shared<BillingRepositoryImpl>(std::make_shared<BillingApiImpl>(handler, baseApi), logger,
                                                       networkStatus, userDao,
                                                       [this] { return std::static_pointer_cast<AccessManager>(access); });
    }
    // An address where nothing listens: a port just given up.
    static QString closedPort()
    {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("https://127.0.0.1:%1").arg(port);
    }
    static InvoicePaymentModel storedCard(const QString& invoiceId)
    {
        InvoicePaymentModel request;
        request.type = InvoicePaymentModel::kStoredMethod;
        request.token = QStringLiteral("tok_visa_4242");
        request.invoiceId = invoiceId;
        return request;
    }
    std::optional<Result<bool>> pay(BillingRepositoryImpl& repo, const InvoicePaymentModel& request)
    {
        return await<bool>([&](auto done) { repo.makePayment(request, done); });
    }
    QJsonObject billingState() { return controlCall("POST", ApiRoute("/_test/billing/state"), tokenBody()).toObject(); }
    // The state of `invoiceId` as the service holds it: 2 open, 4 paid.
    int invoiceStatus(const QString& invoiceId)
    {
        for (const QJsonValue& i : billingState().value(QStringLiteral("invoices")).toArray()) {
            if (i.toObject().value(QStringLiteral("id")).toString() == invoiceId)
                return i.toObject().value(QStringLiteral("status")).toObject().value(QStringLiteral("id")).toInt();
        }
        return -1;
    }
};

// The service takes the payment and closes the connection without an
// answer: whatever the client's transport tries after that, the invoice is
// held as pending and the user hears that the outcome is unknown. Once a
// list from the service shows the invoice paid it is pending no more.
TEST_F(PaymentOutcomeTest, TheServiceCutsTheConnectionAfterTakingThePayment)
{
    const QString invoice = QStringLiteral("inv-0001");
    ASSERT_EQ(invoiceStatus(invoice), 2);
    const qsizetype paymentsBefore = billingState().value(QStringLiteral("payments")).toArray().size();
    controlCall("POST", ApiRoute("/_test/billing/payments"),
                QJsonObject{{QStringLiteral("token"), token()}, {QStringLiteral("cut"), true}});

    const auto cut = pay(*billingRepo, storedCard(invoice));
    ASSERT_TRUE(cut && cut->isError());
    EXPECT_EQ(ErrorHandlerBloC::getResponseError(cut->getError()), s().paymentOutcomeUnknown());
    EXPECT_TRUE(billingRepo->paymentPending(invoice));
    // Taken once, however often the transport sent it again.
    const QJsonObject state = billingState();
    EXPECT_GE(state.value(QStringLiteral("payment_requests")).toInt(), 1);
    EXPECT_EQ(state.value(QStringLiteral("payments")).toArray().size(), paymentsBefore + 1);
    EXPECT_EQ(invoiceStatus(invoice), 4);

    // A second payment is refused before it is sent.
    const int requests = state.value(QStringLiteral("payment_requests")).toInt();
    const auto again = pay(*billingRepo, storedCard(invoice));
    ASSERT_TRUE(again && again->isError());
    EXPECT_EQ(again->getError().text(), s().paymentAwaitingReload());
    EXPECT_EQ(billingState().value(QStringLiteral("payment_requests")).toInt(), requests);

    auto listed = await<BillingRepository::InvoiceList>([&](auto done) { billingRepo->getInvoices(true, false, done); });
    ASSERT_TRUE(listed && listed->isSuccess());
    EXPECT_FALSE(billingRepo->paymentPending(invoice));
}

// Where the payment went and what became of it: pending and unknown once
// any of it went out, payable again when it never left.
TEST_F(PaymentOutcomeTest, APaymentWithoutAnAnswerIsPendingOnlyOnceItWentOut)
{
    const LoopbackHttpsTrust& trust = LoopbackHttpsTrust::shared();
    ASSERT_TRUE(trust.error.isEmpty()) << trust.error.toStdString();
    // Takes the request, closes the connection unanswered and stops
    // listening: the transport's next try is refused.
    std::unique_ptr<LoopbackHttpsServer> vanishing;
    vanishing = std::make_unique<LoopbackHttpsServer>(QHostAddress::LocalHost, trust.certificate, trust.key,
                                                      [&](const LoopbackHttpsServer::Request&) {
                                                          vanishing->stop();
                                                          LoopbackHttpsServer::Answer cut;
                                                          cut.cut = true;
                                                          return cut;
                                                      });
    ASSERT_TRUE(vanishing->listening());

    struct Case {
        const char* what;
        std::shared_ptr<BillingRepositoryImpl> repo;
        bool pending;
        QString said;
    };
    const std::vector<Case> cases{
        {"nothing listens", repositoryOn(closedPort(), tls), false, s().notNetworkConnect()},
        {"cut once it went out, refused when sent again", repositoryOn(vanishing->origin(), trust.client), true,
         s().paymentOutcomeUnknown()},
    };
    const QString invoice = QStringLiteral("inv-0002");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto outcome = pay(*c.repo, storedCard(invoice));
        ASSERT_TRUE(outcome && outcome->isError());
        EXPECT_EQ(ErrorHandlerBloC::getResponseError(outcome->getError()), c.said);
        const auto* socket = outcome->getError().as<SocketException>();
        if (!c.pending) {
            ASSERT_TRUE(socket) << outcome->getError().describe().toStdString();
            EXPECT_EQ(socket->kind(), SocketException::Kind::neverConnected);
        }
        EXPECT_EQ(c.repo->paymentPending(invoice), c.pending);
    }
    EXPECT_EQ(vanishing->requests().size(), 1);

    // Nothing left for the service: the invoice is open, and Pay pays it.
    EXPECT_EQ(invoiceStatus(invoice), 2);
    const auto paid = pay(*billingRepo, storedCard(invoice));
    ASSERT_TRUE(paid && paid->isSuccess()) << paid->getError().describe().toStdString();
    EXPECT_TRUE(paid->value());
    EXPECT_EQ(invoiceStatus(invoice), 4);
}

} // namespace
