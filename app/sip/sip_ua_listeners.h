#pragma once

#include "sip/call_end_reason.h"
#include "sip/hold_state.h"
#include "sip/ice_connection_state.h"

#include <QString>

#include <functional>

// The callback records through which SipUAHelper reports to the call
// manager. The manager fills each record once at start; an empty slot is
// skipped. Every callback runs on the UI event loop. Numbers and display
// names are the user part and the display name of the other party's SIP
// address, each "" when missing.

struct RegisterListener {
    std::function<void()> onRegistered;
    std::function<void()> onRegistrationFailed;
    std::function<void()> onUnregistered;
    // The WebSocket transport came up (true) or went down (false).
    std::function<void(bool connected)> onTransportChanged;
};

struct IncomingCallListener {
    // A new incoming call became the current call; `video` is always false.
    std::function<void(const QString& number, bool video, const QString& displayName)> onIncomingCall;
};

struct CallListener {
    // The current call was accepted or confirmed (usually twice per call).
    std::function<void(const QString& number, const QString& displayName)> onCallConnected;
    // The current call ended and no held call took its place; `reason`
    // says why (a hang-up, or what went wrong).
    std::function<void(CallEndReason reason)> onCallEnded;
};

struct HoldStateListener {
    // The hold state of the current call changed: localHold while this side
    // holds it, remoteHold while only the other party holds it, else active.
    std::function<void(HoldState state)> onHoldStateChanged;
};

struct IceConnectionStateListener {
    // The media path changed; `disconnected` again after 20 s without change.
    std::function<void(IceConnectionState state)> onIceStateChanged;
};

struct AudioDeviceListener {
    // The current call's microphone or audio output cannot be opened (the
    // call goes on with silence, or without playout), or opens again.
    std::function<void(bool inputMissing, bool outputMissing)> onMissingDevicesChanged;
};

struct CallWaitingListener {
    // A second incoming call waits.
    std::function<void(const QString& number, const QString& displayName)> onWaitingCall;
    // The waiting call ended or was rejected.
    std::function<void()> onWaitingEnded;
    // The held call ended.
    std::function<void()> onHeldEnded;
    // The held call became the current call again (still on hold).
    std::function<void(const QString& number, const QString& displayName)> onHeldRestored;
};

struct TransferListener {
    // The far end reported the transfer target answered; our leg is ended
    // with BYE (the end arrives as CallListener::onCallEnded).
    std::function<void(const QString& target)> onTransferCompleted;
    // The far end refused the REFER or reported the transfer failed; the call
    // goes on. `statusCode` is the refusal's or the reported final status.
    std::function<void(const QString& target, int statusCode, const QString& reason)> onTransferFailed;
};
