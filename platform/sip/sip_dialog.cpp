#include "platform/sip/sip_dialog.h"

#include "platform/sip/sip_address.h"

namespace {

// A From or To value without its tag; a value that is no address at all is
// kept as it came.
QString withoutTag(const QString& value)
{
    const SipAddress a = SipAddress::parse(value);
    return a.isWellFormed() ? a.withoutParam(QStringLiteral("tag")) : value;
}

} // namespace

QString SipDialog::contactTarget(const SipMessage& m)
{
    const QStringList contacts = m.headerValues(QStringLiteral("Contact"));
    if (contacts.size() != 1) return QString();
    const SipAddress a = SipAddress::parse(contacts.first());
    return a.isValid() ? a.uri().toString() : QString();
}

SipDialog SipDialog::fromUac(const SipMessage& request, const SipMessage& resp)
{
    SipDialog d;
    d.callId = request.callId();
    d.localTag = request.fromTag();
    d.localAddress = withoutTag(request.header(QStringLiteral("From")));
    d.remoteAddress = withoutTag(request.header(QStringLiteral("To")));
    d.localSeq = request.cseq();
    if (resp.isRequest()) { // NOTIFY creating a subscription dialog
        d.remoteTag = resp.fromTag();
        d.remoteSeq = resp.cseq();
        d.remoteSeqKnown = true;
        d.routeSet = resp.headerValues(QStringLiteral("Record-Route"));
    } else {
        d.remoteTag = resp.toTag();
        QStringList rr = resp.headerValues(QStringLiteral("Record-Route"));
        std::reverse(rr.begin(), rr.end());
        d.routeSet = rr;
    }
    d.remoteTarget = contactTarget(resp);
    if (d.remoteTarget.isEmpty()) d.remoteTarget = request.requestUri();
    return d;
}

SipDialog SipDialog::fromUas(const SipMessage& request, const QString& localTag)
{
    SipDialog d;
    d.callId = request.callId();
    d.localTag = localTag;
    d.remoteTag = request.fromTag();
    d.localAddress = withoutTag(request.header(QStringLiteral("To")));
    d.remoteAddress = withoutTag(request.header(QStringLiteral("From")));
    d.remoteSeq = request.cseq();
    d.remoteSeqKnown = true;
    d.routeSet = request.headerValues(QStringLiteral("Record-Route"));
    d.remoteTarget = contactTarget(request);
    return d;
}

bool SipDialog::matches(const SipMessage& request) const
{
    return request.callId() == callId && request.toTag() == localTag && request.fromTag() == remoteTag;
}

SipMessage SipDialog::createRequest(const QString& method)
{
    QString ruri = remoteTarget;
    QStringList routes = routeSet;
    if (!routes.isEmpty() && SipAddress::parse(routes.first()).uri().param(QStringLiteral("lr")).isNull()) {
        // Strict router: it takes the Request-URI, the target goes last.
        ruri = SipAddress::parse(routes.takeFirst()).uriText();
        routes.append(QLatin1Char('<') + remoteTarget + QLatin1Char('>'));
    }
    SipMessage m = SipMessage::request(method, ruri);
    for (const QString& r : routes) m.addHeader(QStringLiteral("Route"), r);
    m.addHeader(QStringLiteral("Max-Forwards"), QStringLiteral("70"));
    m.addHeader(QStringLiteral("From"), localAddress + QStringLiteral(";tag=") + localTag);
    m.addHeader(QStringLiteral("To"), remoteAddress + (remoteTag.isEmpty() ? QString() : QStringLiteral(";tag=") + remoteTag));
    m.addHeader(QStringLiteral("Call-ID"), callId);
    if (method != QLatin1String("ACK") && method != QLatin1String("CANCEL")) ++localSeq;
    m.addHeader(QStringLiteral("CSeq"), QString::number(localSeq) + QLatin1Char(' ') + method);
    return m;
}

SipMessage SipDialog::createAck(quint32 inviteCSeq) const
{
    SipDialog copy = *this;
    SipMessage ack = copy.createRequest(QStringLiteral("ACK"));
    ack.setHeader(QStringLiteral("CSeq"), QString::number(inviteCSeq) + QStringLiteral(" ACK"));
    return ack;
}

void SipDialog::refreshTarget(const SipMessage& message)
{
    const QString t = contactTarget(message);
    if (!t.isEmpty()) remoteTarget = t;
}

bool SipDialog::acceptRemoteCSeq(quint32 cseq)
{
    if (remoteSeqKnown && cseq <= remoteSeq) return false;
    remoteSeq = cseq;
    remoteSeqKnown = true;
    return true;
}
