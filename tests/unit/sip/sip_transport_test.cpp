#include "fake_sip_server.h"

#include "platform/sip/sip_message_parser.h"
#include "platform/sip/sip_transport.h"
#include "platform/sip/tls_trust.h"

#include "support/wait.h"

#include <QTcpServer>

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

// Our TLS connections trust the system's authorities and the extra ones
// together; extra authorities must not replace the system's.
TEST(TlsTrust, ExtraAuthoritiesAreTrustedBesideTheSystemsOnes)
{
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    ASSERT_FALSE(system.isEmpty()) << "the machine has no system authorities to check against";
    // Any certificate stands for the extra authority here: it is only listed.
    const QSslCertificate extra = system.last();
    const QSslConfiguration with = TlsTrust::verifiedConfiguration({extra});
    EXPECT_EQ(with.peerVerifyMode(), QSslSocket::VerifyPeer);
    const QList<QSslCertificate> trusted = with.caCertificates();
    EXPECT_TRUE(trusted.contains(system.first()));
    EXPECT_TRUE(trusted.contains(extra));

    const QSslConfiguration without = TlsTrust::verifiedConfiguration({});
    EXPECT_EQ(without.peerVerifyMode(), QSslSocket::VerifyPeer);
}
