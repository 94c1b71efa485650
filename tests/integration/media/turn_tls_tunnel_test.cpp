#include "support/wait.h"

#include "platform/media/turn_tls_tunnel.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A TLS relay stand-in with the test CA's certificate for 127.0.0.1 and
// localhost: it echoes, reads nothing, or sends a flood once TLS is up.
class FakeTlsRelay : public QTcpServer {
public:
    enum class Mode { Echo, Stalled, Flood };

    FakeTlsRelay(Mode mode, QByteArray flood = {}) : mode_(mode), flood_(std::move(flood)) {}

    // Empty when it is ready, else why not.
    QString start(const QHostAddress& address)
    {
        const QString dir = qEnvironmentVariable("QUORVIX_TEST_RUN_DIR");
        if (dir.isEmpty()) return QStringLiteral("QUORVIX_TEST_RUN_DIR not set: run the tests through scripts/test");
        QFile cert(dir + QStringLiteral("/certs/coturn.crt")), key(dir + QStringLiteral("/certs/coturn.key"));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return QStringLiteral("no certificate of the coturn peer under ") + dir;
        cert_ = QSslCertificate(cert.readAll());
        key_ = QSslKey(key.readAll(), QSsl::Rsa);
        if (cert_.isNull() || key_.isNull()) return QStringLiteral("unreadable certificate or key");
        if (!listen(address, 0)) return errorString();
        return {};
    }

    int sessions = 0;  // TLS handshakes completed
    QList<QSslSocket*> sockets;

    qint64 backlog() const
    {
        qint64 total = 0;
        for (QSslSocket* s : sockets) total += s->bytesToWrite() + s->encryptedBytesToWrite();
        return total;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        sockets << socket;
        socket->setLocalCertificate(cert_);
        socket->setPrivateKey(key_);
        // A relay asks no certificate of its clients.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        if (mode_ == Mode::Stalled) socket->setReadBufferSize(4096);
        connect(socket, &QSslSocket::encrypted, this, [this, socket] {
            ++sessions;
            if (mode_ == Mode::Flood) socket->write(flood_);
        });
        if (mode_ == Mode::Echo)
            connect(socket, &QSslSocket::readyRead, this, [socket] { socket->write(socket->readAll()); });
        socket->startServerEncryption();
    }

private:
    Mode mode_;
    QByteArray flood_;
    QSslCertificate cert_;
    QSslKey key_;
};

QList<QSslCertificate> testCa()
{
    QFile ca(qEnvironmentVariable("QUORVIX_TEST_CA_CERT"));
    return ca.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(ca.readAll()) : QList<QSslCertificate>{};
}

// Runs the loop until `value` has not changed for half a second.
void waitUntilSteady(const std::function<qint64()>& value)
{
    qint64 last = value();
    int steadyRounds = 0;
    waitUntil([&] {
        spinFor(100);
        const qint64 now = value();
        steadyRounds = now == last ? steadyRounds + 1 : 0;
        last = now;
        return steadyRounds >= 5;
    }, 30000);
}

struct VerifyCase {
    const char* name;
    const char* tunnelHost;     // the name the tunnel checks the certificate against
    const char* relayAddress;   // where the stand-in listens
    bool trustTestCa;
    bool relayed;
};

void PrintTo(const VerifyCase& c, std::ostream* os)
{
    *os << c.name;
}

class TunnelVerifyTest : public ::testing::TestWithParam<VerifyCase> {};

// The relay's certificate is checked against the relay's name and the trust
// anchors: only then does anything pass through the tunnel.
TEST_P(TunnelVerifyTest, CarriesBytesOnlyToAVerifiedRelay)
{
    const VerifyCase& c = GetParam();
    FakeTlsRelay relay(FakeTlsRelay::Mode::Echo);
    const QString error = relay.start(QHostAddress(QString::fromLatin1(c.relayAddress)));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    TurnTlsTunnel tunnel(QString::fromLatin1(c.tunnelHost), relay.serverPort(),
                         c.trustTestCa ? testCa() : QList<QSslCertificate>{});
    ASSERT_TRUE(tunnel.start());

    QTcpSocket agent;
    QByteArray echoed;
    bool connected = false, closed = false;
    QObject::connect(&agent, &QTcpSocket::connected, [&] {
        connected = true;
        agent.write("allocate");
    });
    QObject::connect(&agent, &QTcpSocket::readyRead, [&] { echoed += agent.readAll(); });
    QObject::connect(&agent, &QTcpSocket::disconnected, [&] { closed = true; });
    agent.connectToHost(QHostAddress::LocalHost, tunnel.localPort());
    ASSERT_TRUE(waitUntil([&] { return connected; }, 5000));
    if (c.relayed) {
        EXPECT_TRUE(waitUntil([&] { return echoed == "allocate"; }, 10000)) << echoed.toStdString();
        EXPECT_EQ(relay.sessions, 1);
    } else {
        EXPECT_TRUE(waitUntil([&] { return closed; }, 10000)) << "the tunnel kept an unverified connection";
        EXPECT_TRUE(echoed.isEmpty());
        EXPECT_EQ(relay.sessions, 0);
    }
    EXPECT_TRUE(waitUntil([&] {
        if (!c.relayed) return tunnel.activeConnections() == 0;
        agent.abort();
        return tunnel.activeConnections() == 0;
    }, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, TunnelVerifyTest,
    ::testing::Values(VerifyCase{"NameInCertificate", "localhost", "127.0.0.1", true, true},
                      VerifyCase{"NameNotInCertificate", "127.0.0.2", "127.0.0.2", true, false},
                      VerifyCase{"UnknownAuthority", "localhost", "127.0.0.1", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A relay that stops reading while the ICE agent keeps sending: the tunnel
// stops taking the agent's bytes instead of queueing them all in memory.
TEST(TunnelBufferTest, SlowRelayDoesNotFillTheTunnel)
{
    FakeTlsRelay relay(FakeTlsRelay::Mode::Stalled);
    const QString error = relay.start(QHostAddress::LocalHost);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    TurnTlsTunnel tunnel(QStringLiteral("localhost"), relay.serverPort(), testCa());
    ASSERT_TRUE(tunnel.start());

    QTcpSocket agent;
    agent.connectToHost(QHostAddress::LocalHost, tunnel.localPort());
    ASSERT_TRUE(waitUntil([&] { return agent.state() == QAbstractSocket::ConnectedState; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return relay.sessions == 1; }, 10000));
    agent.write(QByteArray(32 * 1024 * 1024, 'x'));
    waitUntilSteady([&] { return agent.bytesToWrite(); });
    EXPECT_LT(tunnel.bufferedBytes(), 1024 * 1024) << agent.bytesToWrite() << " bytes still at the agent";
    EXPECT_GT(agent.bytesToWrite(), 0);
}

// An ICE agent that stops reading while the relay keeps sending.
TEST(TunnelBufferTest, SlowAgentDoesNotFillTheTunnel)
{
    FakeTlsRelay relay(FakeTlsRelay::Mode::Flood, QByteArray(32 * 1024 * 1024, 'y'));
    const QString error = relay.start(QHostAddress::LocalHost);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    TurnTlsTunnel tunnel(QStringLiteral("localhost"), relay.serverPort(), testCa());
    ASSERT_TRUE(tunnel.start());

    QTcpSocket agent;
    agent.setReadBufferSize(4096);  // and never read
    agent.connectToHost(QHostAddress::LocalHost, tunnel.localPort());
    ASSERT_TRUE(waitUntil([&] { return relay.sessions == 1; }, 10000));
    waitUntilSteady([&] { return relay.backlog(); });
    EXPECT_LT(tunnel.bufferedBytes(), 1024 * 1024) << relay.backlog() << " bytes still at the relay";
    EXPECT_GT(relay.backlog(), 0);
}

}  // namespace
