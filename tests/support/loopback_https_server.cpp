#include "support/loopback_https_server.h"

#include "support/loopback_tls_server.h"
#include "support/test_pki.h"

#include <QSslSocket>

#include <memory>

namespace {

constexpr qint64 kChunk = 64 * 1024;

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    default: return "Status";
    }
}

// Parses one request from the start of `data`; false while it is incomplete.
bool parseRequest(const QByteArray& data, LoopbackHttpsServer::Request& out)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    out.method = first.value(0);
    out.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) out.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qint64 length = out.headers.value("content-length", "0").toLongLong();
    if (data.size() - end - 4 < length) return false;
    out.body = data.mid(end + 4, length);
    return true;
}

} // namespace

LoopbackHttpsServer::LoopbackHttpsServer(const QHostAddress& address, const QSslCertificate& certificate,
                                         const QSslKey& key, Handler handler)
    : m_handler(std::move(handler))
{
    m_server.setSslConfiguration(serverTlsConfiguration(certificate, key));
    QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            serve(static_cast<QSslSocket*>(socket));
        }
    });
    m_server.listen(address);
}

QString LoopbackHttpsServer::origin() const
{
    return QStringLiteral("https://%1:%2").arg(m_server.serverAddress().toString()).arg(m_server.serverPort());
}

void LoopbackHttpsServer::serve(QSslSocket* socket)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    struct State {
        QByteArray received;
        bool answered = false;
        bool hold = false;
        qint64 fillerLeft = 0;
    };
    auto state = std::make_shared<State>();
    // Sends the filler as the connection takes it, then closes unless held.
    const auto pump = [socket, state] {
        if (!state->answered) return;
        while (state->fillerLeft > 0 && socket->bytesToWrite() + socket->encryptedBytesToWrite() < 4 * kChunk) {
            const qint64 n = std::min(kChunk, state->fillerLeft);
            socket->write(QByteArray(n, 'x'));
            state->fillerLeft -= n;
        }
        if (state->fillerLeft == 0 && !state->hold) {
            state->hold = true;  // closed once
            socket->disconnectFromHost();
        }
    };
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, pump);
    QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, state, pump] {
        state->received.append(socket->readAll());
        Request request;
        if (state->answered || !parseRequest(state->received, request)) return;
        state->answered = true;
        m_requests.append(request);
        const Answer answer = m_handler(request);
        if (answer.cut) {
            socket->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        bool hasLength = false;
        for (const auto& [name, value] : answer.headers) {
            head += name + ": " + value + "\r\n";
            hasLength = hasLength || name.compare("content-length", Qt::CaseInsensitive) == 0 ||
                        name.compare("transfer-encoding", Qt::CaseInsensitive) == 0;
        }
        if (!hasLength && answer.filler == 0 && !answer.hold)
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + answer.body);
        state->hold = answer.hold;
        state->fillerLeft = answer.filler;
        pump();
    });
}

const LoopbackHttpsTrust& LoopbackHttpsTrust::shared()
{
    static const LoopbackHttpsTrust trust = [] {
        LoopbackHttpsTrust made;
        TestPki pki;
        if (!pki.makeAuthority(QStringLiteral("loopback-ca")) ||
            !pki.makeServer(QStringLiteral("loopback"), QStringLiteral("loopback-ca"),
                            {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")})) {
            made.error = pki.error();
            return made;
        }
        made.certificate = pki.certificate(QStringLiteral("loopback"));
        made.key = pki.key(QStringLiteral("loopback"));
        made.client = QSslConfiguration::defaultConfiguration();
        made.client.setCaCertificates({pki.certificate(QStringLiteral("loopback-ca"))});
        made.client.setPeerVerifyMode(QSslSocket::VerifyPeer);
        return made;
    }();
    return trust;
}
