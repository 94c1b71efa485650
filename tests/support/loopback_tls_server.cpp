#include "support/loopback_tls_server.h"

#include "support/wait.h"

#include <QSslSocket>

QSslConfiguration serverTlsConfiguration(const QSslCertificate& certificate, const QSslKey& key)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // no client certificate asked
    return config;
}

LoopbackTlsServer::LoopbackTlsServer(const QSslCertificate& certificate, const QSslKey& key)
{
    m_server.setSslConfiguration(serverTlsConfiguration(certificate, key));
    QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    m_server.listen(QHostAddress::LocalHost);
}

TlsHandshake tlsHandshake(quint16 port, const std::optional<QSslConfiguration>& client)
{
    TlsHandshake result;
    QSslSocket socket;
    if (client) socket.setSslConfiguration(*client);
    bool ended = false;
    QObject::connect(&socket, &QSslSocket::encrypted, [&] { ended = true; });
    QObject::connect(&socket, &QSslSocket::sslErrors, [&](const QList<QSslError>& errors) {
        for (const QSslError& e : errors) result.errors += e.errorString() + QLatin1Char(';');
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&] {
        result.errors += socket.errorString();
        ended = true;
    });
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!waitUntil([&] { return ended; })) result.errors += QStringLiteral("no end of the handshake");
    result.encrypted = socket.isEncrypted();
    socket.abort();
    return result;
}
