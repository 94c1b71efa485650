#include "platform/sip/sip_subscription.h"

#include "platform/sip/sip_transaction_layer.h"
#include "platform/sip/sip_user_agent.h"

#include <QPointer>

#include <memory>

SipSubscription::SipSubscription(SipUserAgent* ua, QString target, QString event, QString accept, int expires,
                                 QObject* parent)
    : QObject(parent), m_ua(ua), m_target(std::move(target)), m_event(std::move(event)), m_accept(std::move(accept)),
      m_expires(expires)
{
    m_callId = SipTransactionLayer::randomToken(12);
    m_localTag = SipTransactionLayer::randomToken(6);
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (m_state != State::Terminated) send(m_expires);
    });
}

SipSubscription::~SipSubscription() = default;

void SipSubscription::send(int expires)
{
    SipMessage r;
    if (m_dialog) {
        r = m_dialog->createRequest(QStringLiteral("SUBSCRIBE"));
    } else {
        r = SipMessage::request(QStringLiteral("SUBSCRIBE"), m_target);
        r.addHeader(QStringLiteral("Max-Forwards"), QStringLiteral("70"));
        r.addHeader(QStringLiteral("From"), m_ua->localAddress() + QStringLiteral(";tag=") + m_localTag);
        r.addHeader(QStringLiteral("To"), QLatin1Char('<') + m_target + QLatin1Char('>'));
        r.addHeader(QStringLiteral("Call-ID"), m_callId);
        r.addHeader(QStringLiteral("CSeq"), QString::number(++m_cseq) + QStringLiteral(" SUBSCRIBE"));
    }
    r.addHeader(QStringLiteral("Event"), m_event);
    if (!m_accept.isEmpty()) r.addHeader(QStringLiteral("Accept"), m_accept);
    r.addHeader(QStringLiteral("Expires"), QString::number(expires));
    r.addHeader(QStringLiteral("Contact"), m_ua->contactHeader());
    r.addHeader(QStringLiteral("User-Agent"), m_ua->settings().userAgent);
    if (!m_dialog) m_request = r;
    QPointer<SipSubscription> self(this);
    const bool ending = expires == 0;
    QPointer<SipUserAgent> ua(m_ua);
    m_ua->sendRequest(r, [self, ending, ua, callId = m_callId, localTag = m_localTag](const SipMessage& resp) {
        // A refused (or lost) un-SUBSCRIBE gets no last NOTIFY.
        if (ending && resp.statusCode() >= 300 && ua) ua->forgetFinalNotify(callId, localTag);
        if (!self || resp.statusCode() < 200 || ending) return;
        const int code = resp.statusCode();
        if (code >= 300) {
            self->end(code, resp.reason());
            return;
        }
        if (!self->m_dialog) self->m_dialog = SipDialog::fromUac(self->m_request, resp);
        if (self->m_state == State::Pending && code == 200) self->m_state = State::Active;
        int granted = resp.header(QStringLiteral("Expires")).toInt();
        if (granted <= 0) granted = self->m_expires;
        granted = qMin(granted, 86400); // a day at most: the milliseconds below stay in range
        self->m_refresh.start(qMax(1000, granted * 1000 - qMin(granted * 250, 60000)));
    }, [self, last = std::make_shared<quint32>(r.cseq())] {
        // The CSeq of the authenticated copy, also once this subscription is
        // gone (an un-SUBSCRIBE challenged after the end).
        quint32 next = *last + 1;
        if (self) {
            quint32& seq = self->m_dialog ? self->m_dialog->localSeq : self->m_cseq;
            next = qMax(next, seq + 1);
            seq = next;
        }
        *last = next;
        return next;
    }, [self](const SipMessage& sent) {
        if (self && !self->m_dialog) {
            self->m_request = sent;
            self->m_cseq = sent.cseq();
        }
    });
}

bool SipSubscription::matches(const SipMessage& notify) const
{
    if (m_state == State::Terminated) return false;
    if (notify.callId() != m_callId || notify.toTag() != m_localTag) return false;
    const QString ev = notify.header(QStringLiteral("Event")).section(QLatin1Char(';'), 0, 0).trimmed();
    if (ev.compare(m_event, Qt::CaseInsensitive) != 0) return false;
    return !m_dialog || m_dialog->remoteTag == notify.fromTag();
}

bool SipSubscription::onNotify(const SipMessage& notify)
{
    if (!m_dialog) {
        m_dialog = SipDialog::fromUac(m_request, notify);
        m_dialog->localSeq = m_cseq;
    } else {
        if (!m_dialog->acceptRemoteCSeq(notify.cseq())) { // older than one already taken
            m_ua->transactions()->sendResponse(notify, 500, QString(), QString());
            return false;
        }
        m_dialog->refreshTarget(notify);
    }
    m_ua->transactions()->sendResponse(notify, 200, QString(), QString(), [this](SipMessage& r) {
        r.addHeader(QStringLiteral("Contact"), m_ua->contactHeader());
    });
    const QString state = notify.header(QStringLiteral("Subscription-State")).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (state == QLatin1String("active")) m_state = State::Active;
    if (state == QLatin1String("terminated")) {
        m_refresh.stop();
        m_state = State::Terminated;
        QPointer<SipSubscription> self(this);
        const QString reason = SipMessage::parameter(notify.header(QStringLiteral("Subscription-State")), QStringLiteral("reason"));
        // After the NOTIFY itself has been delivered.
        QTimer::singleShot(0, this, [self, reason] { if (self) emit self->terminated(0, reason); });
    }
    return true;
}

void SipSubscription::unsubscribe()
{
    if (m_state == State::Terminated) return;
    m_refresh.stop();
    if (m_ua->isConnected()) {
        send(0);
        // The notifier answers with a last NOTIFY (RFC 6665 section 4.2.1.4);
        // the agent answers it once this object is gone.
        m_ua->awaitFinalNotify(m_callId, m_localTag, m_event, m_dialog ? m_dialog->remoteTag : QString());
    }
    end(0, QStringLiteral("unsubscribed"));
}

void SipSubscription::end(int code, const QString& reason)
{
    if (m_state == State::Terminated && code == 0 && reason != QLatin1String("unsubscribed")) return;
    m_state = State::Terminated;
    m_refresh.stop();
    // From the event loop (unsubscribe() is an operation of the caller),
    // and not at all once the agent's run has ended.
    QPointer<SipSubscription> self(this);
    m_ua->post([self, code, reason] { if (self) emit self->terminated(code, reason); });
}
