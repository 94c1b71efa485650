#include "fake_sip_server.h"

#include "platform/sip/sip_message_parser.h"

#include "support/wait.h"

FakeSipServer::FakeSipServer() : m_server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
{
    m_server.setSupportedSubprotocols({QStringLiteral("sip")});
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
        // The server hands the socket over without a parent: ours to delete.
        m_client = m_server.nextPendingConnection();
        m_client->setParent(this);
        connect(m_client, &QWebSocket::textMessageReceived, this,
                [this](const QString& text) { onFrame(text.toUtf8(), false); });
        connect(m_client, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray& bytes) { onFrame(bytes, true); });
    });
}

void FakeSipServer::onFrame(const QByteArray& bytes, bool binary)
{
    frames << Frame{binary, bytes};
    const auto r = SipMessageParser::parse(bytes);
    if (!r.message) return;
    received << *r.message;
    const SipMessage m = *r.message;
    if (!m.isRequest()) return;
    if (onRequest && onRequest(m)) return;
    if (autoRegister && m.method() == QLatin1String("REGISTER")) {
        const QString expires = m.header(QStringLiteral("Expires"));
        respond(m, 200, [&](SipMessage& resp) {
            if (expires != QLatin1String("0"))
                resp.addHeader(QStringLiteral("Contact"), m.header(QStringLiteral("Contact")) + QStringLiteral(";expires=") + expires);
        });
    }
}

bool FakeSipServer::clientConnected() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

QString FakeSipServer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort());
}

void FakeSipServer::send(const QByteArray& raw)
{
    if (m_client) m_client->sendTextMessage(QString::fromUtf8(raw));
}

void FakeSipServer::respond(const SipMessage& request, int code, const std::function<void(SipMessage&)>& fill)
{
    SipMessage r = SipMessage::response(code, QStringLiteral("Reason"));
    for (const QString& v : request.headerValues(QStringLiteral("Via"))) r.addHeader(QStringLiteral("Via"), v);
    r.addHeader(QStringLiteral("From"), request.header(QStringLiteral("From")));
    QString to = request.header(QStringLiteral("To"));
    if (request.toTag().isEmpty()) to += QStringLiteral(";tag=srv");
    r.addHeader(QStringLiteral("To"), to);
    r.addHeader(QStringLiteral("Call-ID"), request.callId());
    r.addHeader(QStringLiteral("CSeq"), request.header(QStringLiteral("CSeq")));
    if (fill) fill(r);
    send(r);
}

int FakeSipServer::find(const std::function<bool(const SipMessage&)>& match, int from) const
{
    for (int i = from; i < received.size(); ++i)
        if (match(received.at(i))) return i;
    return -1;
}

int FakeSipServer::waitFor(const std::function<bool(const SipMessage&)>& match, int from, int timeoutMs)
{
    int found = -1;
    waitUntil([&] { return (found = find(match, from)) >= 0; }, timeoutMs);
    return found;
}

void FakeSipServer::dropClient()
{
    if (m_client) m_client->abort();
}

std::function<bool(const SipMessage&)> isRequest(const QString& method)
{
    return [method](const SipMessage& m) { return m.isRequest() && m.method() == method; };
}

std::function<bool(const SipMessage&)> isResponse(int code, const QString& cseqMethod)
{
    return [code, cseqMethod](const SipMessage& m) {
        return !m.isRequest() && m.statusCode() == code && m.cseqMethod() == cseqMethod;
    };
}
