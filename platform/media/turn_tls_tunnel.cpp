#include "platform/media/turn_tls_tunnel.h"

#include "platform/sip/tls_trust.h"

#include <QDebug>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Qt's read buffer of each socket, and how much may wait to be written on
// either side before reading from the other side pauses. A relayed call is a
// few kilobytes a second; anything beyond this is a side that does not keep
// up, and TCP's flow control pushes back on the sender from here on.
constexpr qint64 kReadBuffer = 16 * 1024;
constexpr qint64 kMaxBacklog = 64 * 1024;

qint64 backlogOf(QSslSocket* remote)
{
    return remote->bytesToWrite() + remote->encryptedBytesToWrite();
}

}  // namespace

TurnTlsTunnel::TurnTlsTunnel(QString host, quint16 port, QList<QSslCertificate> extraCa, QObject* parent)
    : QObject(parent), host_(std::move(host)), port_(port), extraCa_(std::move(extraCa))
{
}

TurnTlsTunnel::~TurnTlsTunnel() = default;

std::optional<TurnTlsTunnel::Relay> TurnTlsTunnel::relayOf(const QString& url)
{
    if (!url.startsWith(QLatin1String("turns:"), Qt::CaseInsensitive)) return std::nullopt;
    QString hostPort = url.mid(6);
    const int query = hostPort.indexOf(QLatin1Char('?'));
    if (query >= 0) hostPort.truncate(query);
    Relay relay;
    QString portText;
    if (hostPort.startsWith(QLatin1Char('['))) {
        // [IPv6 address] with an optional :port after the bracket.
        const int close = hostPort.indexOf(QLatin1Char(']'));
        if (close < 0) return std::nullopt;
        relay.host = hostPort.mid(1, close - 1);
        const QString rest = hostPort.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return std::nullopt;
            portText = rest.mid(1);
            if (portText.isEmpty()) return std::nullopt;
        }
    } else {
        const int colon = hostPort.indexOf(QLatin1Char(':'));
        relay.host = colon < 0 ? hostPort : hostPort.left(colon);
        if (colon >= 0) {
            portText = hostPort.mid(colon + 1);
            if (portText.isEmpty()) return std::nullopt;
        }
    }
    if (relay.host.isEmpty()) return std::nullopt;
    relay.port = 5349;  // the default of turns: entries
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port == 0 || port > 65535) return std::nullopt;
        relay.port = quint16(port);
    }
    return relay;
}

bool TurnTlsTunnel::start()
{
    if (server_) return server_->isListening();
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, &TurnTlsTunnel::onNewConnection);
    return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 TurnTlsTunnel::localPort() const
{
    return server_ ? server_->serverPort() : 0;
}

qint64 TurnTlsTunnel::bufferedBytes() const
{
    if (!server_) return 0;
    qint64 total = 0;
    // Each connection is the server's socket to the ICE agent, parent of its
    // TLS socket to the relay.
    for (QTcpSocket* local : server_->findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly)) {
        total += local->bytesAvailable() + local->bytesToWrite();
        if (auto* remote = local->findChild<QSslSocket*>(QString(), Qt::FindDirectChildrenOnly))
            total += remote->bytesAvailable() + backlogOf(remote);
    }
    return total;
}

void TurnTlsTunnel::onNewConnection()
{
    while (QTcpSocket* local = server_->nextPendingConnection()) {
        auto* remote = new QSslSocket(local);
        remote->setSslConfiguration(TlsTrust::verifiedConfiguration(extraCa_));
        remote->setPeerVerifyName(host_);
        local->setReadBufferSize(kReadBuffer);
        remote->setReadBufferSize(kReadBuffer);
        ++active_;

        auto closeBoth = [this, local, remote, closed = std::make_shared<bool>(false)] {
            if (*closed) return;
            *closed = true;
            --active_;
            remote->disconnect();
            local->disconnect();
            remote->abort();
            local->abort();
            local->deleteLater();
        };
        // ICE agent → relay. Until the TLS session is up, the agent's bytes
        // wait in the local socket's buffer.
        auto up = [local, remote] {
            if (!remote->isEncrypted()) return;
            while (local->bytesAvailable() > 0 && backlogOf(remote) < kMaxBacklog)
                remote->write(local->read(kReadBuffer));
        };
        // Relay → ICE agent.
        auto down = [local, remote] {
            while (remote->bytesAvailable() > 0 && local->bytesToWrite() < kMaxBacklog)
                local->write(remote->read(kReadBuffer));
        };
        connect(local, &QTcpSocket::readyRead, this, up);
        connect(remote, &QSslSocket::encrypted, this, up);
        connect(remote, &QSslSocket::encryptedBytesWritten, this, up);
        connect(remote, &QSslSocket::readyRead, this, down);
        connect(local, &QTcpSocket::bytesWritten, this, down);
        connect(remote, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            for (const QSslError& e : errors)
                qWarning().noquote() << "[Media] TLS relay" << host_ << "refused:" << e.errorString();
        });
        connect(local, &QTcpSocket::disconnected, this, closeBoth);
        connect(remote, &QSslSocket::disconnected, this, closeBoth);
        connect(local, &QTcpSocket::errorOccurred, this, closeBoth);
        connect(remote, &QSslSocket::errorOccurred, this, closeBoth);
        remote->connectToHostEncrypted(host_, port_);
    }
}
