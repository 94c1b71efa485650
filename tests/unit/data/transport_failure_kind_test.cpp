// How far a failed request got, as the transport tells it: a connection that
// never came up sent nothing; once any of the request went out (Qt may send
// it again on a new connection, which may then be refused) or the
// connection failed after it came up, the service may have acted on it.
// Decided by the failure's kind, in either language of the toolkit's texts.

#include "data/network/network_handler.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/toolkit_localizations.h"
#include "support/test_conditions.h"
#include "unit/realtime/fake_network.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using Kind = SocketException::Kind;

// What Qt said of sending before the failure: nothing, that the whole
// request went out, or only that some of its body was uploaded. Either of the
// two alone marks it as gone out.
enum class Sent { nothing, request, someOfTheBody };
constexpr Sent no = Sent::nothing;

struct KindCase {
    const char* name;
    QNetworkReply::NetworkError error;
    QString errorText;        // Qt's own text of the failure
    Sent sent;
    QString message;          // what the failure is called in the log
    Kind kind;
};

class TransportFailureKindTest : public ::testing::Test {
protected:
    void TearDown() override { ToolkitLocalizations::load(AppLocale::english()); }

    // Posts a body and breaks the reply off as `c` says; answers the failure.
    std::optional<AppError> fail(const KindCase& c)
    {
        auto requests = std::make_shared<FakeRequests>();
        NetworkHandler handler(nullptr, nullptr, QStringLiteral("https://api.quorvix.test"), QSslConfiguration(),
                               [requests] { return std::make_unique<FakeNetwork>(requests); });
        RequestOptions options;
        options.requireAuth = false;
        options.logged = false;
        std::optional<AppError> failure;
        handler.postWithEncode(
            ApiRoute("/api/billing/pay/invoice"), QStringLiteral("{}"), [](const HttpResponse&) {},
            [&failure](const AppError& e) { failure = e; }, options);
        FakeReply* reply = requests->last();
        if (!reply) return std::nullopt;
        if (c.sent == Sent::someOfTheBody) emit reply->uploadProgress(1, 2);
        if (c.sent == Sent::request) emit reply->requestSent();
        reply->breakOff(c.error, c.errorText);
        return failure;
    }

    static std::vector<KindCase> cases()
    {
        return {
            {"no such host", QNetworkReply::HostNotFoundError, QStringLiteral("Host not found"), no,
             QStringLiteral("Failed host lookup: 'api.quorvix.test'"), Kind::neverConnected},
            {"refused", QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"), no,
             QStringLiteral("Connection refused"), Kind::neverConnected},
            {"TLS refused", QNetworkReply::SslHandshakeFailedError, QStringLiteral("handshake"), no,
             QStringLiteral("TLS handshake failed: the server's certificate is not trusted"), Kind::neverConnected},
            {"host unreachable", QNetworkReply::UnknownNetworkError,
             QCoreApplication::translate("QNativeSocketEngine", "Host unreachable"), no,
             QStringLiteral("No route to host"), Kind::neverConnected},
            {"network unreachable", QNetworkReply::UnknownNetworkError,
             QCoreApplication::translate("QNativeSocketEngine", "Network unreachable"), no,
             QStringLiteral("No route to host"), Kind::neverConnected},
            {"sent, then refused when sent again", QNetworkReply::ConnectionRefusedError,
             QStringLiteral("Connection refused"), Sent::request, QStringLiteral("Connection refused"), Kind::cut},
            {"sent, then no such host when sent again", QNetworkReply::HostNotFoundError,
             QStringLiteral("Host not found"), Sent::someOfTheBody, QStringLiteral("Failed host lookup: 'api.quorvix.test'"),
             Kind::cut},
            {"closed by the service", QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"), Sent::request,
             QStringLiteral("Connection closed by the server"), Kind::cut},
            {"closed, nothing said of sending", QNetworkReply::RemoteHostClosedError,
             QStringLiteral("Connection closed"), no, QStringLiteral("Connection closed by the server"), Kind::cut},
            {"timed out", QNetworkReply::TimeoutError, QStringLiteral("timed out"), no,
             QStringLiteral("Connection timed out"), Kind::cut},
            {"another network failure", QNetworkReply::UnknownNetworkError, QStringLiteral("Broken pipe"), no,
             QStringLiteral("Network error 99"), Kind::cut},
        };
    }

    void expectKinds()
    {
        for (const KindCase& c : cases()) {
            SCOPED_TRACE(c.name);
            const std::optional<AppError> failure = fail(c);
            ASSERT_TRUE(failure);
            const auto* socket = failure->as<SocketException>();
            ASSERT_TRUE(socket) << failure->describe().toStdString();
            EXPECT_EQ(socket->message(), c.message);
            EXPECT_EQ(socket->kind(), c.kind);
        }
    }
};

TEST_F(TransportFailureKindTest, EachFailureSaysWhetherTheRequestMayHaveGoneOut)
{
    expectKinds();
}

// With the toolkit's Spanish texts the same failures have the same kinds
// (Qt's text of an unreachable host is then Spanish).
TEST_F(TransportFailureKindTest, TheKindDoesNotDependOnTheToolkitsLanguage)
{
    QUORVIX_NEEDS(ToolkitLocalizations::load(AppLocale::spanish()), "Qt's Spanish translation (qt6-translations-l10n)");
    ASSERT_NE(QCoreApplication::translate("QNativeSocketEngine", "Host unreachable"), QStringLiteral("Host unreachable"));
    expectKinds();
}

}  // namespace
