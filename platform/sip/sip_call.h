#pragma once

#include "platform/sip/media_session.h"
#include "platform/sip/sip_call_event.h"
#include "platform/sip/sip_dialog.h"
#include "platform/sip/sip_message.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QRandomGenerator;
class SipUserAgent;

// One INVITE session of a SipUserAgent. Its events reach the user agent's
// callEvent signal; the operations below never deliver an event from
// inside themselves.
class SipCall : public QObject {
    Q_OBJECT
public:
    enum class Direction { Incoming, Outgoing };
    enum class State { Calling, Ringing, Answering, Established, Terminated };
    using OfferModifier = std::function<QString(const QString&)>;

    ~SipCall() override;

    Direction direction() const { return m_direction; }
    State state() const { return m_state; }
    QString id() const { return m_callId; }
    // User part and display name of the far end's address ("" when none).
    QString remoteUser() const;
    QString remoteDisplayName() const;
    QString remoteUri() const;
    bool isLocalHold() const { return m_localHold; }
    bool isRemoteHold() const { return m_remoteHold; }
    bool isMuted() const;
    MediaSession* media() const { return m_media.get(); }
    // The last SDP the far end sent (offer or answer).
    QString remoteSdp() const { return m_remoteSdp; }

    // Incoming: answers 200 with the media session's answer.
    void answer();
    // Incoming before an answer: rejects with `code` (486, 603, ...);
    // outgoing before an answer: CANCEL; established: BYE.
    void hangUp(int code = 603);
    void hold();
    void unhold();
    void mute(bool muted);
    void sendDtmf(const QString& tones, int durationMs = 100);
    // Blind transfer of the far end to `target` (REFER); false (nothing
    // sent) when the call is not established or the target is invalid
    // (SipUserAgent::targetUri).
    bool refer(const QString& target);

    // The wait in milliseconds before a re-INVITE refused with 491 goes
    // again: 2.1 to 4 s for the side that sent the first INVITE (it owns
    // the Call-ID), 0 to 2 s for the other side, in steps of 10 ms.
    static int reInviteRetryDelayMs(bool ownsCallId, QRandomGenerator& random);

private:
    friend class SipUserAgent;
    SipCall(SipUserAgent* ua, Direction direction, QObject* parent);

    // Outgoing.
    void startOutgoing(const QString& target, OfferModifier modifier);
    void onInviteResponse(const SipMessage& response);
    // A 2xx to one of our INVITEs after its transaction ended.
    void onLateInviteSuccess(const SipMessage& response);
    // Incoming.
    void startIncoming(const SipMessage& invite);
    void onRequest(const SipMessage& request); // in-dialog, ACK and CANCEL
    bool matches(const SipMessage& request) const;

    void sendReInvite(MediaSession::Direction direction);
    void onReOffer(const SipMessage& request);
    void sendBye();
    void sendCancel();
    // The final response to a request of the far end; ends m_unanswered
    // when it is that request.
    void sendFinal(const SipMessage& request, int code, const std::function<void(SipMessage&)>& fill = {});
    // The CSeq of the next copy of an in-dialog request sent with `sent`
    // (after a digest challenge), also once this call is gone.
    std::function<quint32()> renumber(quint32 sent);
    void terminate(SipCallEvent::Type type, SipCallEvent::Originator originator, SipCallEvent::Cause cause,
                   int code, const QString& reason);
    void emitEvent(SipCallEvent::Type type, SipCallEvent::Originator originator = SipCallEvent::Originator::System,
                   int code = 0, const QString& text = {});
    static bool isHoldSdp(const QString& sdp);
    static SipCallEvent::Cause causeFor(int code);
    void setRemoteHold(bool hold);
    void maybeDelete();
    void disposeMedia();

    SipUserAgent* m_ua;
    Direction m_direction;
    State m_state = State::Calling;
    std::unique_ptr<MediaSession> m_media;
    QString m_callId;
    QString m_localTag;
    QString m_remoteAddressText;
    SipMessage m_invite;      // our last INVITE (outgoing) or the far end's INVITE (incoming)
    std::optional<SipDialog> m_dialog;
    bool m_gotProvisional = false;
    bool m_cancelPending = false;
    bool m_reInviteInFlight = false;
    bool m_localHold = false;
    bool m_remoteHold = false;
    QString m_remoteSdp;
    QTimer m_ackTimer;
    bool m_mediaDisposed = false;
    bool m_byeAfterAck = false;    // hung up before the ACK of our 2xx arrived
    bool m_inviteOpen = false;     // our INVITE transaction still runs
    bool m_finalDelivered = false; // the Ended/Failed event reached the listeners
    bool m_offerInAck = false;     // we offered in a 2xx; the answer comes in the ACK
    bool m_makingOffer = false;    // the offer of our INVITE or re-INVITE is being made
    quint32 m_reInviteCSeq = 0;
    // The far end's INVITE, re-INVITE or UPDATE offer that still waits for
    // our final response.
    std::optional<SipMessage> m_unanswered;
    // Runs for 64*T1 after the first 2xx of our INVITE: a forking proxy may
    // still pass on the 2xx of other branches, each to be ACKed and ended.
    QTimer m_lateAnswers;
};
