#pragma once

#include "platform/sip/sip_call_event.h"

#include <QString>

// Why a call ended, as the user is told: a hang-up (either side's, a
// caller who gave up, our own decline) says nothing; every other end says
// why in the softphone and as a toast.
enum class CallEndReason {
    hungUp,
    busy,
    declined,
    notFound,
    unavailable,
    notRegistered,
    relayUnreachable,
    mediaFailed,
    mediaLost,
    failed,
};

// The reason of a call's final event (Ended or Failed): the SIP status of
// a refusal first, then the stack's cause. Our media session that could not
// make its offer or answer says "no relay candidate" when no relay answered.
CallEndReason callEndReasonOf(const SipCallEvent& event);

// The localized text for the user; "" for a hang-up.
QString callEndReasonText(CallEndReason reason);
