#pragma once

#include "platform/sip/sip_message.h"

#include <QString>
#include <QStringList>

// The state of one dialog (RFC 3261 section 12): identifiers, route set,
// remote target and sequence numbers; builds the in-dialog requests.
class SipDialog {
public:
    // Dialog of the UAC side, from our request and the far end's response
    // that carries a To tag (2xx, 1xx or the first NOTIFY of a subscription).
    static SipDialog fromUac(const SipMessage& request, const SipMessage& responseOrNotify);
    // Dialog of the UAS side, from the far end's request and our To tag.
    static SipDialog fromUas(const SipMessage& request, const QString& localTag);

    bool matches(const SipMessage& request) const; // an incoming in-dialog request
    // A new request inside the dialog (CSeq incremented), without Via.
    SipMessage createRequest(const QString& method);
    // The ACK of a 2xx to the INVITE with that CSeq.
    SipMessage createAck(quint32 inviteCSeq) const;
    // Takes the remote target refreshed by a target-refresh request or its
    // 2xx; a missing or invalid Contact leaves the target as it was.
    void refreshTarget(const SipMessage& message);
    // The URI of the message's one Contact when it is a valid SIP address,
    // else "" (missing, several, "*" or malformed).
    static QString contactTarget(const SipMessage& message);
    // Checks and records the CSeq of an incoming request; false when it is
    // lower than one seen before (an out-of-order request).
    bool acceptRemoteCSeq(quint32 cseq);

    QString callId;
    QString localTag;
    QString remoteTag;
    QString localAddress;  // From (our side) without tag
    QString remoteAddress; // To (their side) without tag
    QString remoteTarget;
    QStringList routeSet;
    quint32 localSeq = 0;
    quint32 remoteSeq = 0;
    bool remoteSeqKnown = false;
};
