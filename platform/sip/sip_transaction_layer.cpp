#include "platform/sip/sip_transaction_layer.h"

#include "platform/sip/sip_message_parser.h"
#include "platform/sip/sip_transport.h"

#include <QDebug>
#include <QPointer>
#include <QRandomGenerator>

#include <optional>

struct SipTransactionLayer::Client {
    SipMessage request;
    ResponseHandler handler;
    QTimer timer;
    bool cancelled = false; // an INVITE we sent a CANCEL for
};

struct SipTransactionLayer::Server {
    SipMessage request;
    std::optional<SipMessage> lastResponse;
    quint64 connectionId = 0;
    QTimer expiry;
};

namespace {

QString clientKey(const QString& branch, const QString& method)
{
    return branch + QLatin1Char('|') + method;
}

} // namespace

SipTransactionLayer::SipTransactionLayer(SipTransport* transport, QString viaHost, QObject* parent)
    : QObject(parent), m_transport(transport), m_viaHost(std::move(viaHost))
{
    connect(m_transport, &SipTransport::messageReceived, this, &SipTransactionLayer::onMessage);
}

SipTransactionLayer::~SipTransactionLayer() = default;

QString SipTransactionLayer::randomToken(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i) b[i] = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(b.toHex());
}

QString SipTransactionLayer::newBranch()
{
    return QStringLiteral("z9hG4bK") + randomToken(10);
}

QString SipTransactionLayer::reasonPhrase(int code)
{
    switch (code) {
    case 100: return QStringLiteral("Trying");
    case 180: return QStringLiteral("Ringing");
    case 183: return QStringLiteral("Session Progress");
    case 200: return QStringLiteral("OK");
    case 202: return QStringLiteral("Accepted");
    case 400: return QStringLiteral("Bad Request");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 408: return QStringLiteral("Request Timeout");
    case 415: return QStringLiteral("Unsupported Media Type");
    case 416: return QStringLiteral("Unsupported URI Scheme");
    case 420: return QStringLiteral("Bad Extension");
    case 481: return QStringLiteral("Call/Transaction Does Not Exist");
    case 482: return QStringLiteral("Loop Detected");
    case 486: return QStringLiteral("Busy Here");
    case 487: return QStringLiteral("Request Terminated");
    case 488: return QStringLiteral("Not Acceptable Here");
    case 489: return QStringLiteral("Bad Event");
    case 491: return QStringLiteral("Request Pending");
    case 500: return QStringLiteral("Server Internal Error");
    case 501: return QStringLiteral("Not Implemented");
    case 503: return QStringLiteral("Service Unavailable");
    case 505: return QStringLiteral("Version Not Supported");
    case 603: return QStringLiteral("Decline");
    default: return code < 300 ? QStringLiteral("OK") : QStringLiteral("Error");
    }
}

SipMessage SipTransactionLayer::sendRequest(SipMessage request, ResponseHandler handler)
{
    if (!request.hasHeader(QStringLiteral("Via")))
        request.prependHeader(QStringLiteral("Via"),
                              QStringLiteral("SIP/2.0/WSS %1;branch=%2").arg(m_viaHost, newBranch()));
    const QString key = clientKey(request.topViaBranch(), request.method());
    auto c = std::make_shared<Client>();
    c->request = request;
    c->handler = std::move(handler);
    c->timer.setSingleShot(true);
    connect(&c->timer, &QTimer::timeout, this, [this, key] { finishClient(key, SipMessage::response(408, QStringLiteral("Request Timeout"))); });
    m_clients.insert(key, c);
    if (request.method() == QLatin1String("CANCEL")) {
        // Without a final answer the cancelled INVITE ends 64*T1 after the CANCEL.
        if (auto invite = m_clients.value(clientKey(request.topViaBranch(), QStringLiteral("INVITE")))) {
            invite->cancelled = true;
            invite->timer.start(kTimeoutMs);
        }
    }
    if (const QString error = request.wireError(); !error.isEmpty()) {
        // Never on the wire: a local 400 says why.
        qWarning().noquote() << "[SIP] request not sent:" << error;
        failLater(key, 400, error);
    } else if (!m_transport->send(request.serialise())) {
        failLater(key, 503, QStringLiteral("Service Unavailable"));
    } else {
        c->timer.start(kTimeoutMs);
    }
    return request;
}

void SipTransactionLayer::failLater(const QString& key, int code, const QString& reason)
{
    QPointer<SipTransactionLayer> self(this);
    QTimer::singleShot(0, this, [self, key, code, reason] {
        if (self) self->finishClient(key, SipMessage::response(code, reason));
    });
}

void SipTransactionLayer::finishClient(const QString& key, const SipMessage& response)
{
    auto c = m_clients.take(key);
    if (!c) return;
    c->timer.stop();
    QPointer<SipTransactionLayer> self(this);
    if (c->handler) c->handler(response);
    if (self) emit clientFinished();
}

void SipTransactionLayer::sendAck(SipMessage ack)
{
    if (!ack.hasHeader(QStringLiteral("Via")))
        ack.prependHeader(QStringLiteral("Via"), QStringLiteral("SIP/2.0/WSS %1;branch=%2").arg(m_viaHost, newBranch()));
    if (const QString error = ack.wireError(); !error.isEmpty()) {
        qWarning().noquote() << "[SIP] ACK not sent:" << error;
        return;
    }
    m_transport->send(ack.serialise());
}

void SipTransactionLayer::sendResponse(const SipMessage& request, int code, const QString& reason,
                                       const QString& toTag, const std::function<void(SipMessage&)>& fill)
{
    SipMessage r = SipMessage::response(code, reason.isEmpty() ? reasonPhrase(code) : reason);
    for (const QString& via : request.headerValues(QStringLiteral("Via"))) r.addHeader(QStringLiteral("Via"), via);
    for (const QString& rr : request.headerValues(QStringLiteral("Record-Route")))
        if (code > 100 && code < 300) r.addHeader(QStringLiteral("Record-Route"), rr);
    r.addHeader(QStringLiteral("From"), request.header(QStringLiteral("From")));
    QString to = request.header(QStringLiteral("To"));
    if (code > 100 && request.toTag().isEmpty() && !toTag.isEmpty()) to += QStringLiteral(";tag=") + toTag;
    r.addHeader(QStringLiteral("To"), to);
    r.addHeader(QStringLiteral("Call-ID"), request.callId());
    r.addHeader(QStringLiteral("CSeq"), request.header(QStringLiteral("CSeq")));
    if (fill) fill(r);

    const QString key = clientKey(request.topViaBranch(), request.method());
    auto s = m_servers.value(key);
    if (s && s->connectionId != m_transport->connectionId()) return; // that connection is gone
    if (const QString error = r.wireError(); !error.isEmpty()) {
        qWarning().noquote() << "[SIP] response not sent:" << error;
        return;
    }
    if (s) {
        s->lastResponse = r;
        if (code >= 200) s->expiry.start(kTimeoutMs);
    }
    m_transport->send(r.serialise());
}

bool SipTransactionLayer::inviteAnswered(const SipMessage& invite) const
{
    auto s = m_servers.value(clientKey(invite.topViaBranch(), QStringLiteral("INVITE")));
    return s && s->lastResponse && s->lastResponse->statusCode() >= 200;
}

bool SipTransactionLayer::isLoopedRequest(const SipMessage& request) const
{
    const QString key = clientKey(request.topViaBranch(), request.method());
    const QString fromTag = request.fromTag();
    const QString cseq = request.header(QStringLiteral("CSeq")).simplified();
    for (auto it = m_servers.cbegin(); it != m_servers.cend(); ++it) {
        if (it.key() == key) continue;
        const SipMessage& other = it.value()->request;
        if (other.callId() == request.callId() && other.fromTag() == fromTag &&
            other.header(QStringLiteral("CSeq")).simplified() == cseq)
            return true;
    }
    return false;
}

void SipTransactionLayer::clear()
{
    m_clients.clear();
    m_servers.clear();
}

void SipTransactionLayer::onMessage(const QByteArray& data)
{
    if (data.trimmed().isEmpty()) return; // keep-alive
    SipMessageParser::Result parsed = SipMessageParser::parse(data);
    if (!parsed.message) {
        if (parsed.refused) {
            // Answered rather than dropped, so the far end learns why (the
            // fault as the 400's reason phrase); no transaction is kept for it.
            QString reason = parsed.refusedStatus == 400 ? parsed.error : reasonPhrase(parsed.refusedStatus);
            if (!reason.isEmpty()) reason[0] = reason.at(0).toUpper();
            sendResponse(*parsed.refused, parsed.refusedStatus, reason, randomToken(6));
        }
        emit parseError(parsed.error);
        return;
    }
    const SipMessage& m = *parsed.message;
    if (!m.isRequest()) {
        const QString key = clientKey(m.topViaBranch(), m.cseqMethod());
        auto c = m_clients.value(key);
        if (!c) {
            emit strayResponse(m);
            return;
        }
        if (m.statusCode() < 200) {
            // Provisional: the far end is alive (and an INVITE may ring for long).
            if (c->request.method() != QLatin1String("INVITE")) c->timer.start(kTimeoutMs);
            else if (!c->cancelled) c->timer.start(kInviteProceedingMs);
            if (c->handler) c->handler(m);
            return;
        }
        if (c->request.method() == QLatin1String("INVITE") && m.statusCode() >= 300) {
            // ACK of a non-2xx final answer belongs to the transaction.
            SipMessage ack = SipMessage::request(QStringLiteral("ACK"), c->request.requestUri());
            ack.addHeader(QStringLiteral("Via"), c->request.header(QStringLiteral("Via")));
            for (const QString& r : c->request.headerValues(QStringLiteral("Route"))) ack.addHeader(QStringLiteral("Route"), r);
            ack.addHeader(QStringLiteral("Max-Forwards"), QStringLiteral("70"));
            ack.addHeader(QStringLiteral("From"), c->request.header(QStringLiteral("From")));
            ack.addHeader(QStringLiteral("To"), m.header(QStringLiteral("To")));
            ack.addHeader(QStringLiteral("Call-ID"), c->request.callId());
            ack.addHeader(QStringLiteral("CSeq"), QString::number(c->request.cseq()) + QStringLiteral(" ACK"));
            m_transport->send(ack.serialise());
        }
        finishClient(key, m);
        return;
    }

    // Requests.
    const QString method = m.method();
    if (method == QLatin1String("ACK")) {
        auto s = m_servers.value(clientKey(m.topViaBranch(), QStringLiteral("INVITE")));
        if (s && s->lastResponse && s->lastResponse->statusCode() >= 300) return; // absorbed
        emit requestReceived(m);
        return;
    }
    const QString key = clientKey(m.topViaBranch(), method);
    if (auto s = m_servers.value(key)) {
        if (s->lastResponse) m_transport->send(s->lastResponse->serialise());
        return; // retransmission
    }
    auto s = std::make_shared<Server>();
    s->request = m;
    s->connectionId = m_transport->connectionId();
    s->expiry.setSingleShot(true);
    connect(&s->expiry, &QTimer::timeout, this, [this, key] { m_servers.remove(key); });
    s->expiry.start(kTimeoutMs * 4); // a transaction never answered is forgotten eventually
    m_servers.insert(key, s);
    emit requestReceived(m);
}
