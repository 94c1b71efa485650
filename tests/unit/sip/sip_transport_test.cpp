#include "fake_sip_server.h"

#include "platform/sip/sip_message_parser.h"
#include "platform/sip/sip_transport.h"

#include "support/test_pki.h"
#include "support/wait.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QWebSocketServer>

#include <gtest/gtest.h>

TEST(SipTransport, BackOffDoublesFromTwoToThirtySeconds)
{
    const int expected[] = {2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(SipTransport::backoffMs(i + 1, 2000, 30000), expected[i]) << i;
}

TEST(SipTransport, RetriesAfterAFailedConnectionAndStopsWhenStopped)
{
    // A port that refuses connections: bind, note the port, close.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    SipTransport t;
    int connecting = 0;
    QObject::connect(&t, &SipTransport::stateChanged, [&](SipTransport::State s) {
        if (s == SipTransport::State::Connecting) ++connecting;
    });
    SipTransport::Settings s;
    s.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
    s.origin = QStringLiteral("https://example.test");
    s.minBackoffMs = 50;
    s.maxBackoffMs = 200;
    t.start(s);
    EXPECT_TRUE(waitUntil([&] { return connecting >= 3; }));
    EXPECT_FALSE(t.isConnected());
    EXPECT_FALSE(t.send("OPTIONS"));
    t.stop();
    const int after = connecting;
    spinFor(400);
    EXPECT_EQ(connecting, after);
    EXPECT_EQ(t.state(), SipTransport::State::Disconnected);
}

TEST(SipTransport, DoesNotBufferAMessageLargerThanAnySipMessage)
{
    FakeSipServer server;
    SipTransport t;
    QList<qsizetype> sizes;
    QObject::connect(&t, &SipTransport::messageReceived, [&](const QByteArray& m) { sizes << m.size(); });
    SipTransport::Settings s;
    s.url = QUrl(server.url());
    s.origin = QStringLiteral("https://example.test");
    t.start(s);
    ASSERT_TRUE(waitUntil([&] { return t.isConnected(); }));
    server.send(QByteArray(SipMessageParser::kMaxMessageSize * 4, 'x'));
    server.send(QByteArray("small"));
    spinFor(200);
    for (const qsizetype size : sizes) EXPECT_LE(size, SipMessageParser::kMaxMessageSize);
    t.stop();
}

// The transport verifies the registrar against the extra authorities it is
// given (beside the system's, which tls_trust_test checks): a registrar whose
// certificate no trusted authority signed is never connected to.
TEST(SipTransport, VerifiesTheRegistrarAgainstTheExtraAuthoritiesGiven)
{
    TestPki pki;
    ASSERT_TRUE(pki.makeAuthority(QStringLiteral("extra-ca")) && pki.makeAuthority(QStringLiteral("unknown-ca")) &&
                pki.makeServer(QStringLiteral("extra-server"), QStringLiteral("extra-ca")) &&
                pki.makeServer(QStringLiteral("unknown-server"), QStringLiteral("unknown-ca")))
        << pki.error().toStdString();
    const QSslCertificate extra = pki.certificate(QStringLiteral("extra-ca"));
    const struct {
        const char* what;
        const char* server;
        QList<QSslCertificate> extras;
        bool connects;
    } cases[] = {
        {"signed by the extra authority given", "extra-server", {extra}, true},
        {"signed by an extra authority not given", "extra-server", {}, false},
        {"signed by an unknown authority", "unknown-server", {extra}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWebSocketServer server(QStringLiteral("registrar"), QWebSocketServer::SecureMode);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(pki.certificate(QString::fromLatin1(c.server)));
        tls.setPrivateKey(pki.key(QString::fromLatin1(c.server)));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(tls);
        server.setSupportedSubprotocols({QStringLiteral("sip")});
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));

        SipTransport t;
        QStringList tlsErrors;
        QObject::connect(&t, &SipTransport::error, [&](const QString& text) {
            if (text.startsWith(QLatin1String("TLS: "))) tlsErrors << text;
        });
        SipTransport::Settings s;
        s.url = QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(server.serverPort()));
        s.origin = QStringLiteral("https://example.test");
        s.extraCaCertificates = c.extras;
        t.start(s);
        EXPECT_TRUE(waitUntil([&] { return t.isConnected() || !tlsErrors.isEmpty(); }));
        EXPECT_EQ(t.isConnected(), c.connects) << tlsErrors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(tlsErrors.isEmpty(), c.connects);
        t.stop();
    }
}
