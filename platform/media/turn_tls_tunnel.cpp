#include "platform/media/turn_tls_tunnel.h"

#include <QDebug>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

TurnTlsTunnel::TurnTlsTunnel(QString host, quint16 port, QList<QSslCertificate> extraCa, QObject* parent)
    : QObject(parent), host_(std::move(host)), port_(port), extraCa_(std::move(extraCa))
{
}

TurnTlsTunnel::~TurnTlsTunnel() = default;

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

void TurnTlsTunnel::onNewConnection()
{
    while (QTcpSocket* local = server_->nextPendingConnection()) {
        auto* remote = new QSslSocket(local);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!extraCa_.isEmpty()) tls.addCaCertificates(extraCa_);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        remote->setSslConfiguration(tls);
        remote->setPeerVerifyName(host_);
        ++active_;

        // Bytes from the ICE agent wait until the TLS session is up.
        auto pending = std::make_shared<QByteArray>();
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
        connect(local, &QTcpSocket::readyRead, this, [local, remote, pending] {
            const QByteArray data = local->readAll();
            if (remote->isEncrypted()) remote->write(data);
            else pending->append(data);
        });
        connect(remote, &QSslSocket::encrypted, this, [remote, pending] {
            if (!pending->isEmpty()) remote->write(*pending);
            pending->clear();
        });
        connect(remote, &QSslSocket::readyRead, this, [local, remote] { local->write(remote->readAll()); });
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
