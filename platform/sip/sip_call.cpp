/*
 * Runs one SIP INVITE session, as caller or callee, from its first message to its closing event.
 * An outgoing call goes through startOutgoing() and onInviteResponse(), an incoming one through
 * startIncoming() and answer() or hangUp(); after that onRequest() takes what the far end sends.
 * m_state decides what each entry point may do, and terminate() moves it to Terminated and
 * delivers the closing event. The object then lives on until maybeDelete() finds that no open
 * transaction or timer needs it. Offers and answers are made asynchronously, so their callbacks
 * hold a QPointer and look at m_state again before they send anything.
 */
#include "platform/sip/sip_call.h"

#include "platform/sip/sip_address.h"
#include "platform/sip/sip_transaction_layer.h"
#include "platform/sip/sip_user_agent.h"

#include <QRandomGenerator>

namespace {

const QString kSdp = QStringLiteral("application/sdp");

// The prefix test ignores case and accepts a type with parameters, such as
// "application/sdp;charset=utf-8". A body of another type, or the type with an empty body, counts
// as no SDP.
bool hasSdp(const SipMessage& m)
{
    return !m.body().isEmpty() && m.header(QStringLiteral("Content-Type")).startsWith(kSdp, Qt::CaseInsensitive);
}

} // namespace

using Type = SipCallEvent::Type;
using Orig = SipCallEvent::Originator;
using Cause = SipCallEvent::Cause;

SipCall::SipCall(SipUserAgent* ua, Direction direction, QObject* parent)
    : QObject(parent), m_ua(ua), m_direction(direction)
{
    m_ackTimer.setSingleShot(true);
    connect(&m_ackTimer, &QTimer::timeout, this, [this] {
        // No ACK for our 2xx (RFC 3261 section 13.3.1.4): end the session.
        m_byeAfterAck = false;
        // Two cases meet here. After a local hang-up the state is Terminated already, so
        // maybeDelete() may free the call and terminate() does nothing. In state Answering it is
        // the other way round: maybeDelete() does nothing and terminate() reports the failure.
        sendBye();
        maybeDelete();
        terminate(Type::Failed, Orig::System, Cause::RequestTimeout, 408, QStringLiteral("no ACK"));
    });
    m_lateAnswers.setSingleShot(true);
    // A running timer holds back deletion in maybeDelete(), so its end has to ask again.
    connect(&m_lateAnswers, &QTimer::timeout, this, &SipCall::maybeDelete);
}

SipCall::~SipCall()
{
    disposeMedia();
}

// The address is parsed on each call, so a change shows at once: an outgoing call starts with the
// target in angle brackets and takes over the To header of the 2xx.
QString SipCall::remoteUser() const
{
    return SipAddress::parse(m_remoteAddressText).uri().user();
}

QString SipCall::remoteDisplayName() const
{
    return SipAddress::parse(m_remoteAddressText).displayName();
}

QString SipCall::remoteUri() const
{
    return SipAddress::parse(m_remoteAddressText).uriText();
}

// Reached from terminate() and from the destructor; the flag keeps dispose() to one call. The
// session object itself stays in m_media until the call is destroyed, so media() remains valid
// after the end.
void SipCall::disposeMedia()
{
    if (m_media && !m_mediaDisposed) {
        m_mediaDisposed = true;
        m_media->dispose();
    }
}

bool SipCall::isMuted() const
{
    return m_media && m_media->isMuted();
}

// A CANCEL belongs to the INVITE with the same Via branch and need not carry our tag, so the
// dialog test would miss it. An ACK with our tag is accepted whatever its CSeq; onRequest()
// compares that number.
bool SipCall::matches(const SipMessage& req) const
{
    if (req.callId() != m_callId) return false;
    if (m_direction == Direction::Incoming && (req.method() == QLatin1String("CANCEL") ||
                                               (req.method() == QLatin1String("ACK") && req.toTag() == m_localTag)))
        return req.method() != QLatin1String("CANCEL") || req.topViaBranch() == m_invite.topViaBranch();
    return m_dialog && m_dialog->matches(req);
}

void SipCall::emitEvent(Type type, Orig originator, int code, const QString& text)
{
    SipCallEvent e;
    e.type = type;
    e.originator = originator;
    e.statusCode = code;
    e.text = text;
    m_ua->deliverCallEvent(this, e);
}

void SipCall::terminate(Type type, Orig originator, Cause cause, int code, const QString& reason)
{
    // The first end wins: later ones are dropped, so listeners get one closing event.
    if (m_state == State::Terminated) return;
    m_state = State::Terminated;
    // When a hang-up waits for its ACK the timer must run on, because it sends the BYE if the ACK
    // never comes.
    if (!m_byeAfterAck) m_ackTimer.stop();
    // A request of the far end still waiting for our answer ends with the session.
    if (m_unanswered) sendFinal(*m_unanswered, 487);
    disposeMedia();
    // Without this a callback that never came after dispose() would leave m_inviteOpen or
    // m_reInviteInFlight set, and maybeDelete() would hold the call back for good.
    if (m_makingOffer) {
        // A disposed session makes no offer: our INVITE or re-INVITE that
        // waited for it never goes.
        m_makingOffer = false;
        m_inviteOpen = false;
        m_reInviteInFlight = false;
    }
    m_ua->forgetCall(this);
    SipCallEvent e;
    e.type = type;
    e.originator = originator;
    e.cause = cause;
    e.statusCode = code;
    e.text = reason;
    m_ua->deliverCallEvent(this, e);
}

// Whoever clears the last of these conditions has to call this again, or the object stays.
// deleteLater() matters because callers go on using members afterwards, as the ACK timeout does
// with terminate().
void SipCall::maybeDelete()
{
    if (m_finalDelivered && !m_inviteOpen && !m_byeAfterAck && !m_reInviteInFlight && !m_lateAnswers.isActive() &&
        m_state == State::Terminated)
        deleteLater();
}

// The request is recognised by method and Via branch, so answering an older one leaves a newer
// m_unanswered in place. terminate() passes *m_unanswered itself, so the reset has to come last:
// after it, `request` would refer to a destroyed message.
void SipCall::sendFinal(const SipMessage& request, int code, const std::function<void(SipMessage&)>& fill)
{
    m_ua->transactions()->sendResponse(request, code, QString(), m_localTag, fill);
    if (m_unanswered && m_unanswered->method() == request.method() &&
        m_unanswered->topViaBranch() == request.topViaBranch())
        m_unanswered.reset();
}

// Example: a request went out with 5. If localSeq is still 5, the next copy gets 6; if another
// request has taken 6 meanwhile, it gets 7, so no number is used twice. The result is written back
// to the dialog for later requests. The count is shared between copies of the function and goes on
// by itself once the call is gone.
std::function<quint32()> SipCall::renumber(quint32 sent)
{
    QPointer<SipCall> self(this);
    auto last = std::make_shared<quint32>(sent);
    return [self, last] {
        quint32 next = *last + 1;
        if (self && self->m_dialog) {
            next = qMax(next, self->m_dialog->localSeq + 1);
            self->m_dialog->localSeq = next;
        }
        *last = next;
        return next;
    };
}

// bounded() excludes its limit: 0 to 190 gives 2100 to 4000 ms, 0 to 200 gives 0 to 2000 ms. The
// ranges do not overlap, so two sides that collided cannot draw the same wait.
int SipCall::reInviteRetryDelayMs(bool ownsCallId, QRandomGenerator& random)
{
    return ownsCallId ? 2100 + 10 * int(random.bounded(191)) : 10 * int(random.bounded(201));
}

// Codes without an entry, such as 481 or 500, become Other. The callers put the code itself into
// the event as well, so the detail is kept.
SipCallEvent::Cause SipCall::causeFor(int code)
{
    switch (code) {
    case 486:
    case 600: return Cause::Busy;
    case 603: return Cause::Rejected;
    case 487: return Cause::Canceled;
    case 404:
    case 604: return Cause::NotFound;
    case 408: return Cause::RequestTimeout;
    case 401:
    case 407: return Cause::AuthenticationError;
    case 480:
    case 410:
    case 503: return Cause::Unavailable;
    case 488:
    case 606: return Cause::MediaError;
    default: return Cause::Other;
    }
}

// Lines are compared whole; trimming removes the CR that a CRLF line end leaves behind. One match
// anywhere is enough, even if it belongs to just one of several media sections. "a=recvonly" does
// not count as hold.
bool SipCall::isHoldSdp(const QString& sdp)
{
    const QStringList lines = sdp.split(QLatin1Char('\n'));
    for (QString l : lines) {
        l = l.trimmed();
        if (l == QLatin1String("a=sendonly") || l == QLatin1String("a=inactive") ||
            l == QLatin1String("c=IN IP4 0.0.0.0"))
            return true;
    }
    return false;
}

// An offer that repeats the present direction gives no second event.
void SipCall::setRemoteHold(bool hold)
{
    if (hold == m_remoteHold) return;
    m_remoteHold = hold;
    emitEvent(hold ? Type::Hold : Type::Unhold, Orig::Remote);
}

// ---- outgoing ---------------------------------------------------------------

void SipCall::startOutgoing(const QString& target, OfferModifier modifier)
{
    m_callId = SipTransactionLayer::randomToken(12);
    m_localTag = SipTransactionLayer::randomToken(6);
    m_remoteAddressText = QLatin1Char('<') + target + QLatin1Char('>');
    m_media = m_ua->mediaFactory()->create();
    m_inviteOpen = true;
    emitEvent(Type::New, Orig::Local);
    QPointer<SipCall> self(this);
    // Set before createOffer(): if the callback ran inside that call, setting the flag afterwards
    // would leave it true for good.
    m_makingOffer = true;
    m_media->createOffer(MediaSession::Direction::SendRecv, [self, target, modifier](const std::optional<QString>& sdp, const QString& error) {
        if (self) self->m_makingOffer = false;
        if (!self || self->m_state == State::Terminated) {
            if (self) {
                self->m_inviteOpen = false;
                self->maybeDelete();
            }
            return;
        }
        if (!sdp) {
            // No INVITE went out, so no response will ever clear this flag. Left set, it would
            // keep the call from being deleted.
            self->m_inviteOpen = false;
            self->terminate(Type::Failed, Orig::Local, Cause::MediaError, 0, error);
            return;
        }
        const QString offer = modifier ? modifier(*sdp) : *sdp;
        SipMessage inv = SipMessage::request(QStringLiteral("INVITE"), target);
        inv.addHeader(QStringLiteral("Max-Forwards"), QStringLiteral("70"));
        inv.addHeader(QStringLiteral("From"), self->m_ua->localAddress() + QStringLiteral(";tag=") + self->m_localTag);
        inv.addHeader(QStringLiteral("To"), self->m_remoteAddressText);
        inv.addHeader(QStringLiteral("Call-ID"), self->m_callId);
        inv.addHeader(QStringLiteral("CSeq"), QStringLiteral("1 INVITE"));
        inv.addHeader(QStringLiteral("Contact"), self->m_ua->contactHeader());
        inv.addHeader(QStringLiteral("Allow"), SipUserAgent::allowedMethods());
        inv.addHeader(QStringLiteral("User-Agent"), self->m_ua->settings().userAgent);
        inv.setBody(offer.toUtf8(), kSdp);
        self->m_invite = inv;
        // Starts at the number in the CSeq header above, so a repeated INVITE gets 2, then 3.
        auto cseq = std::make_shared<quint32>(1);
        self->m_ua->sendRequest(inv, [self](const SipMessage& r) {
            if (self) self->onInviteResponse(r);
        }, [cseq] { return ++*cseq; }, [self](const SipMessage& sent) {
            // The ACK, the CANCEL and the dialog are built from m_invite, so it has to be the
            // INVITE as last sent. If the copy with CSeq 2 was answered, an ACK numbered 1 would
            // not fit it.
            if (self) self->m_invite = sent;
        });
    });
}

void SipCall::onInviteResponse(const SipMessage& r)
{
    const int code = r.statusCode();
    // Cleared before the state is looked at, so that maybeDelete() can succeed on the path for an
    // ended call.
    if (code >= 200) m_inviteOpen = false;
    if (m_state == State::Terminated) {
        // Hung up before an answer.
        if (code < 200 && m_cancelPending) {
            // hangUp() came before any provisional response and left the CANCEL to this place.
            // sendCancel() clears m_cancelPending, so a further 180 sends no second one.
            m_gotProvisional = true;
            sendCancel();
        } else if (code / 100 == 2) {
            // The answer crossed the hang-up. A CANCEL cannot undo a 2xx, so the session is
            // acknowledged and ended with a BYE. The timer then keeps the call alive to
            // acknowledge repeats and other branches.
            m_dialog = SipDialog::fromUac(m_invite, r);
            m_ua->transactions()->sendAck(m_dialog->createAck(m_invite.cseq()));
            sendBye();
            m_lateAnswers.start(SipTransactionLayer::kTimeoutMs);
        }
        maybeDelete();
        return;
    }
    if (code < 200) m_gotProvisional = true; // a CANCEL may go from now on
    // A 100 comes from the next hop and does not say that the far end rings, so the state stays
    // Calling.
    if (code == 100) return;
    if (code < 200) {
        m_state = State::Ringing;
        emitEvent(Type::Progress, Orig::Remote, code, r.reason());
        return;
    }
    // A 3xx counts as a failure too: the redirect is not followed, and its cause is Other.
    if (code >= 300) {
        terminate(Type::Failed, Orig::Remote, causeFor(code), code, r.reason());
        return;
    }
    // 2xx: the session is up.
    m_dialog = SipDialog::fromUac(m_invite, r);
    // The ACK goes out before the SDP is tried, as a 2xx needs one even when its answer turns out
    // to be unusable. In that case the callback below ends the session with a BYE.
    m_ua->transactions()->sendAck(m_dialog->createAck(m_invite.cseq()));
    m_lateAnswers.start(SipTransactionLayer::kTimeoutMs);
    m_remoteAddressText = r.header(QStringLiteral("To"));
    m_state = State::Established;
    m_remoteSdp = QString::fromUtf8(r.body());
    emitEvent(Type::Accepted, Orig::Remote, code, r.reason());
    emitEvent(Type::Confirmed, Orig::Local);
    QPointer<SipCall> self(this);
    m_media->setRemoteAnswer(m_remoteSdp, [self](const QString& error) {
        if (!self || error.isEmpty()) return;
        self->sendBye();
        self->terminate(Type::Failed, Orig::Local, Cause::MediaError, 488, error);
    });
    if (isHoldSdp(m_remoteSdp)) setRemoteHold(true);
}

void SipCall::onLateInviteSuccess(const SipMessage& r)
{
    auto tl = m_ua->transactions();
    if (m_dialog && r.toTag() == m_dialog->remoteTag) {
        // The number comes from the response and not from m_invite, as the repeated 2xx may belong
        // to a re-INVITE.
        tl->sendAck(m_dialog->createAck(r.cseq())); // the same 2xx again: our ACK got lost
        return;
    }
    if (m_direction != Direction::Outgoing || r.cseq() != m_invite.cseq()) return;
    // Another branch of our forked INVITE answered as well. Only the first
    // dialog is kept: this one is acknowledged and ended at once.
    SipDialog other = SipDialog::fromUac(m_invite, r);
    tl->sendAck(other.createAck(r.cseq()));
    SipMessage bye = other.createRequest(QStringLiteral("BYE"));
    bye.addHeader(QStringLiteral("User-Agent"), m_ua->settings().userAgent);
    // renumber() would count in m_dialog, which is a different dialog, so this BYE has its own
    // counter. Its callbacks hold nothing of this call and may outlive it.
    auto cseq = std::make_shared<quint32>(bye.cseq());
    m_ua->sendRequest(bye, [](const SipMessage&) {}, [cseq] { return ++*cseq; });
}

// A CANCEL finds its INVITE by having the same Request-URI, Via, Call-ID, tags and CSeq number, so
// these are copied from the INVITE as last sent. For the same reason no renumbering function is
// passed: with a new number it would match nothing.
void SipCall::sendCancel()
{
    SipMessage c = SipMessage::request(QStringLiteral("CANCEL"), m_invite.requestUri());
    c.addHeader(QStringLiteral("Via"), m_invite.header(QStringLiteral("Via")));
    for (const QString& r : m_invite.headerValues(QStringLiteral("Route"))) c.addHeader(QStringLiteral("Route"), r);
    c.addHeader(QStringLiteral("Max-Forwards"), QStringLiteral("70"));
    c.addHeader(QStringLiteral("From"), m_invite.header(QStringLiteral("From")));
    c.addHeader(QStringLiteral("To"), m_invite.header(QStringLiteral("To")));
    c.addHeader(QStringLiteral("Call-ID"), m_callId);
    c.addHeader(QStringLiteral("CSeq"), QString::number(m_invite.cseq()) + QStringLiteral(" CANCEL"));
    m_cancelPending = false;
    m_ua->transactions()->sendRequest(c, [](const SipMessage&) {});
}

// Does nothing before a dialog exists, as in an outgoing call without a 2xx. It leaves m_state
// alone; the change to Terminated is terminate()'s work.
void SipCall::sendBye()
{
    if (!m_dialog) return;
    SipMessage bye = m_dialog->createRequest(QStringLiteral("BYE"));
    bye.addHeader(QStringLiteral("User-Agent"), m_ua->settings().userAgent);
    m_ua->sendRequest(bye, [](const SipMessage&) {}, renumber(bye.cseq()));
}

// ---- incoming ---------------------------------------------------------------

void SipCall::startIncoming(const SipMessage& invite)
{
    m_invite = invite;
    m_callId = invite.callId();
    m_localTag = SipTransactionLayer::randomToken(6);
    m_remoteAddressText = invite.header(QStringLiteral("From"));
    m_remoteSdp = QString::fromUtf8(invite.body());
    m_media = m_ua->mediaFactory()->create();
    m_dialog = SipDialog::fromUas(invite, m_localTag);
    // Stays set until sendFinal() answers this INVITE. Meanwhile onRequest() turns further offers
    // away with 500, and terminate() refuses the INVITE with 487 if the call ends some other way.
    m_unanswered = invite;
    m_state = State::Ringing;
    auto tl = m_ua->transactions();
    tl->sendResponse(invite, 100, QString());
    // The 180 carries the tag the dialog was built with. The final response repeats it, and
    // matches() expects it in the ACK.
    tl->sendResponse(invite, 180, QString(), m_localTag, [this](SipMessage& r) {
        r.addHeader(QStringLiteral("Contact"), m_ua->contactHeader());
    });
    emitEvent(Type::New, Orig::Remote);
    emitEvent(Type::Progress, Orig::Local, 180, QStringLiteral("Ringing"));
}

void SipCall::answer()
{
    // A second answer() finds the state Answering and is ignored.
    if (m_direction != Direction::Incoming || m_state != State::Ringing) return;
    m_state = State::Answering;
    QPointer<SipCall> self(this);
    m_media->createAnswer(m_remoteSdp, [self](const std::optional<QString>& sdp, const QString& error) {
        // A hang-up or CANCEL during the media work has already given the INVITE its final
        // response, so no 200 may follow.
        if (!self || self->m_state != State::Answering) return;
        if (!sdp) {
            self->sendFinal(self->m_invite, 488);
            self->terminate(Type::Failed, Orig::Local, Cause::MediaError, 488, error);
            return;
        }
        const QByteArray body = sdp->toUtf8();
        self->sendFinal(self->m_invite, 200, [self, body](SipMessage& r) {
            r.addHeader(QStringLiteral("Contact"), self->m_ua->contactHeader());
            r.addHeader(QStringLiteral("Allow"), SipUserAgent::allowedMethods());
            r.addHeader(QStringLiteral("User-Agent"), self->m_ua->settings().userAgent);
            r.setBody(body, kSdp);
        });
        self->emitEvent(Type::Accepted, Orig::Local, 200);
        // The state stays Answering until onRequest() sees the ACK. Up to then hold(), refer() and
        // sendDtmf() have no effect.
        self->m_ackTimer.start(SipTransactionLayer::kTimeoutMs);
    });
}

// `code` matters only while an incoming INVITE is unanswered. There 486 is reported as Busy and
// any other value, 480 for example, as Rejected.
void SipCall::hangUp(int code)
{
    switch (m_state) {
    case State::Terminated:
        return;
    case State::Calling:
    case State::Ringing:
        if (m_direction == Direction::Incoming) {
            // Has to come before terminate(), which would otherwise answer the open INVITE with
            // 487 instead of `code`.
            sendFinal(m_invite, code);
            terminate(Type::Failed, Orig::Local, code == 486 ? Cause::Busy : Cause::Rejected, code, QString());
        } else {
            // Set first because sendCancel() clears it. Without a provisional response it stays
            // set, and onInviteResponse() sends the CANCEL later.
            m_cancelPending = true;
            if (m_gotProvisional) sendCancel();
            terminate(Type::Failed, Orig::Local, Cause::Canceled, 0, QString());
        }
        return;
    case State::Answering:
        if (m_unanswered && m_unanswered->method() == QLatin1String("INVITE") &&
            m_unanswered->topViaBranch() == m_invite.topViaBranch()) {
            // Our answer is still being prepared: refuse the INVITE as while ringing.
            sendFinal(m_invite, code);
            terminate(Type::Failed, Orig::Local, code == 486 ? Cause::Busy : Cause::Rejected, code, QString());
            return;
        }
        // Our 2xx is not acknowledged yet: the BYE waits for the ACK (or its timeout).
        m_byeAfterAck = true;
        terminate(Type::Ended, Orig::Local, Cause::Bye, 0, QString());
        return;
    case State::Established:
        sendBye();
        terminate(Type::Ended, Orig::Local, Cause::Bye, 0, QString());
        return;
    }
}

void SipCall::onRequest(const SipMessage& req)
{
    auto tl = m_ua->transactions();
    const QString method = req.method();
    // Leaves m_unanswered alone, so it suits requests that are answered on the spot. The one held
    // in m_unanswered has to go through sendFinal().
    auto reply = [&](int code, const std::function<void(SipMessage&)>& fill = {}) {
        tl->sendResponse(req, code, QString(), m_localTag, fill);
    };
    if (method == QLatin1String("ACK")) {
        // The call is Terminated here and only the BYE was held back. The CSeq test keeps the ACK
        // of a re-INVITE from releasing it.
        if (m_byeAfterAck && req.cseq() == m_invite.cseq()) {
            m_byeAfterAck = false;
            sendBye();
            maybeDelete();
            return;
        }
        // A repeated ACK finds the state Established and confirms nothing twice.
        if (m_state == State::Answering && req.cseq() == m_invite.cseq()) {
            m_ackTimer.stop();
            m_state = State::Established;
            emitEvent(Type::Confirmed, Orig::Remote);
        } else if (m_offerInAck && req.cseq() == m_reInviteCSeq) {
            m_offerInAck = false;
            if (hasSdp(req)) {
                m_remoteSdp = QString::fromUtf8(req.body());
                m_media->setRemoteAnswer(m_remoteSdp, [](const QString&) {});
                setRemoteHold(isHoldSdp(m_remoteSdp));
            }
        }
        return;
    }
    if (method == QLatin1String("CANCEL")) {
        reply(200);
        // The CANCEL itself gets 200 in any case, but it stops the INVITE only while that has no
        // final response. In state Answering both are possible: the answer is still being made, or
        // our 200 has gone and the CANCEL has no effect.
        if ((m_state == State::Ringing || m_state == State::Answering) && !tl->inviteAnswered(m_invite)) {
            sendFinal(m_invite, 487);
            terminate(Type::Failed, Orig::Remote, Cause::Canceled, 487, QString());
        }
        return;
    }
    // ACK and CANCEL are dealt with above because they repeat the CSeq number of their INVITE and
    // do not advance the count.
    if (m_dialog && !m_dialog->acceptRemoteCSeq(req.cseq())) {
        reply(500);
        return;
    }
    if (method == QLatin1String("BYE")) {
        reply(200);
        terminate(Type::Ended, Orig::Remote, Cause::Bye, 0, QString());
        return;
    }
    if (method == QLatin1String("INVITE") || method == QLatin1String("UPDATE")) {
        // An INVITE counts even without SDP, since our 2xx then carries the offer. An UPDATE
        // without SDP only refreshes the session and passes all the checks below.
        const bool offer = method == QLatin1String("INVITE") || hasSdp(req);
        if (offer && m_unanswered) {
            // Their previous INVITE or offer is not answered yet: they may try again later.
            reply(500, [](SipMessage& r) {
                r.addHeader(QStringLiteral("Retry-After"), QString::number(QRandomGenerator::global()->bounded(11)));
            });
            return;
        }
        if (m_state != State::Established && method == QLatin1String("INVITE")) {
            reply(491);
            return;
        }
        if (m_reInviteInFlight && offer) {
            reply(491); // glare: our own offer is outstanding
            return;
        }
        onReOffer(req);
        return;
    }
    if (method == QLatin1String("REFER")) {
        const SipAddress referTo = SipAddress::parse(req.header(QStringLiteral("Refer-To")));
        const QString target = referTo.isValid() ? referTo.uri().toString() : QString();
        if (target.isEmpty()) {
            reply(400);
            return;
        }
        reply(202, [this](SipMessage& r) { r.addHeader(QStringLiteral("Contact"), m_ua->contactHeader()); });
        // Accepting a REFER starts a subscription to its progress, so a first NOTIFY follows the
        // 202 at once. No new call is placed here: the target goes to the listeners as the text of
        // the Refer event.
        SipMessage n = m_dialog->createRequest(QStringLiteral("NOTIFY"));
        n.addHeader(QStringLiteral("Event"), QStringLiteral("refer"));
        n.addHeader(QStringLiteral("Subscription-State"), QStringLiteral("active;expires=60"));
        n.addHeader(QStringLiteral("Contact"), m_ua->contactHeader());
        n.setBody("SIP/2.0 100 Trying\r\n", QStringLiteral("message/sipfrag;version=2.0"));
        m_ua->sendRequest(n, [](const SipMessage&) {}, renumber(n.cseq()));
        emitEvent(Type::Refer, Orig::Remote, 0, target);
        return;
    }
    if (method == QLatin1String("NOTIFY")) {
        reply(200);
        // Parameters are cut off first, so "refer;id=7" matches as well.
        if (req.header(QStringLiteral("Event")).section(QLatin1Char(';'), 0, 0).trimmed() == QLatin1String("refer")) {
            const QString line = QString::fromUtf8(req.body()).section(QLatin1Char('\n'), 0, 0).trimmed();
            // "SIP/2.0 200 OK" gives 200. A line without a number gives 0 and is reported as
            // progress.
            const int code = line.section(QLatin1Char(' '), 1, 1).toInt();
            emitEvent(code >= 300 ? Type::ReferFailed : Type::ReferProgress, Orig::Remote, code, line);
        }
        return;
    }
    if (method == QLatin1String("INFO")) {
        reply(200);
        return;
    }
    reply(405, [](SipMessage& r) { r.addHeader(QStringLiteral("Allow"), SipUserAgent::allowedMethods()); });
}

// An UPDATE without SDP gets a plain 200, an INVITE without SDP gets our offer, and a request with
// SDP gets our answer. In the last two cases the request waits in m_unanswered while the media
// session works.
void SipCall::onReOffer(const SipMessage& req)
{
    auto tl = m_ua->transactions();
    m_dialog->refreshTarget(req);
    QPointer<SipCall> self(this);
    if (!hasSdp(req)) {
        if (req.method() == QLatin1String("UPDATE")) { // session refresh only
            tl->sendResponse(req, 200, QString(), m_localTag, [this](SipMessage& r) {
                r.addHeader(QStringLiteral("Contact"), m_ua->contactHeader());
            });
            return;
        }
        // Offer-less re-INVITE: we offer in the 2xx, the answer comes in the ACK.
        m_unanswered = req;
        // Keeps our own hold: offering SendRecv would resume a call that we had put on hold.
        const auto dir = m_localHold ? MediaSession::Direction::SendOnly : MediaSession::Direction::SendRecv;
        m_media->createOffer(dir, [self, req](const std::optional<QString>& sdp, const QString&) {
            // terminate() has already answered this request with 487.
            if (!self || self->m_state == State::Terminated) return;
            if (!sdp) {
                self->sendFinal(req, 488);
                return;
            }
            // Set before the 200 goes out, so that its ACK is recognised by CSeq and its SDP taken
            // as the answer.
            self->m_offerInAck = true;
            self->m_reInviteCSeq = req.cseq();
            const QByteArray body = sdp->toUtf8();
            self->sendFinal(req, 200, [self, body](SipMessage& r) {
                r.addHeader(QStringLiteral("Contact"), self->m_ua->contactHeader());
                r.setBody(body, kSdp);
            });
        });
        return;
    }
    m_unanswered = req;
    const QString offer = QString::fromUtf8(req.body());
    m_media->createAnswer(offer, [self, req, offer](const std::optional<QString>& sdp, const QString&) {
        if (!self || self->m_state == State::Terminated) return;
        if (!sdp) {
            self->sendFinal(req, 488);
            return;
        }
        // Stored only once we have an answer; after a 488 the previous SDP stays in force.
        self->m_remoteSdp = offer;
        const QByteArray body = sdp->toUtf8();
        self->sendFinal(req, 200, [self, body](SipMessage& r) {
            r.addHeader(QStringLiteral("Contact"), self->m_ua->contactHeader());
            r.setBody(body, kSdp);
        });
        self->emitEvent(Type::ReInvite, Orig::Remote);
        self->setRemoteHold(isHoldSdp(offer));
    });
}

// ---- in-call controls -------------------------------------------------------

void SipCall::sendReInvite(MediaSession::Direction direction)
{
    // A request made while another is in flight is dropped, not queued. The flag covers the time
    // from making the offer to the final response, and onRequest() refuses offers of the far end
    // with 491 meanwhile.
    if (m_state != State::Established || m_reInviteInFlight || !m_dialog) return;
    m_reInviteInFlight = true;
    QPointer<SipCall> self(this);
    m_makingOffer = true;
    m_media->createOffer(direction, [self, direction](const std::optional<QString>& sdp, const QString& error) {
        if (!self) return;
        self->m_makingOffer = false;
        Q_UNUSED(error);
        if (!sdp || self->m_state == State::Terminated) {
            self->m_reInviteInFlight = false;
            self->maybeDelete();
            return;
        }
        SipMessage inv = self->m_dialog->createRequest(QStringLiteral("INVITE"));
        inv.addHeader(QStringLiteral("Contact"), self->m_ua->contactHeader());
        inv.addHeader(QStringLiteral("Allow"), SipUserAgent::allowedMethods());
        inv.addHeader(QStringLiteral("User-Agent"), self->m_ua->settings().userAgent);
        inv.setBody(sdp->toUtf8(), kSdp);
        self->m_ua->sendRequest(inv, [self, direction](const SipMessage& r) {
            if (!self || r.statusCode() < 200) return;
            self->m_reInviteInFlight = false;
            const int code = r.statusCode();
            if (self->m_state == State::Terminated) {
                // Ended meanwhile: a 2xx still gets its ACK (the BYE went already).
                if (code / 100 == 2) self->m_ua->transactions()->sendAck(self->m_dialog->createAck(r.cseq()));
                self->maybeDelete();
                return;
            }
            if (code / 100 == 2) {
                self->m_ua->transactions()->sendAck(self->m_dialog->createAck(r.cseq()));
                self->m_dialog->refreshTarget(r);
                self->m_remoteSdp = QString::fromUtf8(r.body());
                self->m_media->setRemoteAnswer(self->m_remoteSdp, [](const QString&) {});
                // The hold state changes only now that the far end has agreed. A refusal such as
                // 488 leaves it, and the call, as they were.
                const bool hold = direction != MediaSession::Direction::SendRecv;
                if (hold != self->m_localHold) {
                    self->m_localHold = hold;
                    self->emitEvent(hold ? Type::Hold : Type::Unhold, Orig::Local);
                }
            } else if (code == 491) {
                // Glare (RFC 3261 section 14.1): try again after a random wait.
                const int delay = reInviteRetryDelayMs(self->m_direction == Direction::Outgoing, *QRandomGenerator::global());
                // The in-flight flag is clear during the wait, so an offer of the far end can be
                // answered. sendReInvite() checks the state anew when the wait is over.
                QTimer::singleShot(delay, self, [self, direction] {
                    if (self) self->sendReInvite(direction);
                });
            } else if (code == 481 || code == 408) {
                // The dialog is gone (RFC 3261 section 14.1).
                self->sendBye();
                self->terminate(Type::Ended, Orig::System, causeFor(code), code, r.reason());
            }
        }, self->renumber(inv.cseq()));
    });
}

// m_localHold changes with the 2xx, not here. An unhold() straight after hold() therefore does
// nothing, and the call ends up on hold.
void SipCall::hold()
{
    if (!m_localHold) sendReInvite(MediaSession::Direction::SendOnly);
}

void SipCall::unhold()
{
    if (m_localHold) sendReInvite(MediaSession::Direction::SendRecv);
}

// Works on the media session alone and sends no SIP message, so a call can be muted while it still
// rings.
void SipCall::mute(bool muted)
{
    if (!m_media || m_state == State::Terminated) return;
    if (m_media->isMuted() == muted) return;
    m_media->setMuted(muted);
    emitEvent(muted ? Type::Muted : Type::Unmuted, Orig::Local);
}

void SipCall::sendDtmf(const QString& tones, int durationMs)
{
    if (!m_media || m_state != State::Established) return;
    for (const QChar c : tones) {
        // Other characters are skipped and the rest still goes: "1-2a" sends 1, 2 and A.
        if (QStringLiteral("0123456789*#ABCDabcd").contains(c)) m_media->sendDtmf(c.toUpper(), durationMs);
    }
}

// True means that the REFER was handed over, not that the transfer worked. The result comes as
// events, first from the response to the REFER and then from NOTIFY requests. The call itself
// stays up.
bool SipCall::refer(const QString& target)
{
    if (m_state != State::Established || !m_dialog) return false;
    const QString uri = m_ua->targetUri(target);
    if (uri.isEmpty()) return false;
    SipMessage r = m_dialog->createRequest(QStringLiteral("REFER"));
    r.addHeader(QStringLiteral("Refer-To"), QLatin1Char('<') + uri + QLatin1Char('>'));
    r.addHeader(QStringLiteral("Referred-By"), m_ua->localAddress());
    r.addHeader(QStringLiteral("Contact"), m_ua->contactHeader());
    r.addHeader(QStringLiteral("User-Agent"), m_ua->settings().userAgent);
    QPointer<SipCall> self(this);
    m_ua->sendRequest(r, [self](const SipMessage& resp) {
        // Once the call has ended its events are over.
        if (!self || resp.statusCode() < 200 || self->m_state == State::Terminated) return;
        if (resp.statusCode() < 300) self->emitEvent(Type::ReferProgress, Orig::Remote, resp.statusCode(), resp.reason());
        else self->emitEvent(Type::ReferFailed, Orig::Remote, resp.statusCode(), resp.reason());
    }, renumber(r.cseq()));
    return true;
}
