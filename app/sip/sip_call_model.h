#pragma once

#include "domain/models/base_contact.h"
#include "sip/call_end_reason.h"
#include "sip/call_state.h"
#include "sip/ice_connection_state.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

// The current call as the call views see it. The call manager owns one
// object, changes it in place and publishes the same object again after each
// change; a reset replaces it with a fresh one. Views read it when it arrives
// and never write it.
class SipCallModel {
public:
    CallState state = CallState::NONE;
    // Seconds since the call connected (the manager's 990 ms timer).
    qint64 duration = 0;
    // The other party as the manager resolved it.
    std::optional<BaseContact> contact;
    QString phoneNumber;
    bool mute = false;
    bool speaker = false;
    // Held from this side: what the Hold control toggles.
    bool hold = false;
    // Taken while the application was closed; never set on the desktop.
    bool fromAppClose = false;
    // The full-screen call page shows the call.
    bool insideCallPage = false;
    bool bluetooth = false;
    // Last reported media-path state.
    std::optional<IceConnectionState> iceState;
    // Held by the other party (HoldState::remoteHold): shown apart from our
    // own hold, which `hold` carries.
    bool remoteHold = false;
    // The call's microphone / audio output cannot be opened: the call goes
    // on with silence / without playout until the device is back.
    bool inputMissing = false;
    bool outputMissing = false;
    // Why the last call ended: set on the fresh model published at its end
    // (or at a call that could not start) and kept until the next call.
    CallEndReason endReason = CallEndReason::hungUp;

    // "CallState: <state> phoneNumber: <number> iceState: <state or null>
    // fromAppClose: <bool> insideCallPage: <bool>"
    QString toString() const;
};

// How a published model is shared with the views: read-only.
using SipCallModelRef = std::shared_ptr<const SipCallModel>;
