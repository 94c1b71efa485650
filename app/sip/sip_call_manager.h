#pragma once

#include "sip/call_view_state.h"
#include "sip/sip_call_model.h"
#include "sip/sip_connecting_status.h"
#include "utils/rx/behavior_subject.h"

#include <QString>

#include <functional>

// The call manager: how the rest of the application drives telephony. One
// lazy singleton of the registry; everything runs on the UI event loop.
// An operation that completes later takes a callback (which may be empty)
// and calls it once on the event loop; no operation throws.
class SipCallManager {
public:
    template <class T>
    using Answer = std::function<void(T)>;
    using Done = std::function<void()>;
    using ViewAction = std::function<void(CallViewState)>;
    using TimerText = std::function<void(const QString&)>;

    virtual ~SipCallManager() = default;

    // Registration.

    // Starts a full registration of the stored account; returns at once.
    virtual void registerAccount() = 0;
    // Ends the registration and closes the SIP transport; the unregistration
    // leaves after this returns.
    virtual void unregister() = 0;
    // Answers whether the user agent is registered right now.
    virtual void isRegistered(Answer<bool> answer) = 0;
    // Stores do-not-disturb, rewrites the REGISTER header and registers again
    // when registered; answers true.
    virtual void setDND(bool value, Answer<bool> answer) = 0;
    virtual void getConnectionStatus(Answer<SipConnectingStatus> answer) = 0;
    // Starts with NONE; a new listener first receives the latest value.
    virtual BehaviorSubject<SipConnectingStatus>& getConnectionStream() = 0;

    // The call.

    // Every publication of the current model; a new listener first receives
    // the latest published one (nothing before the first publication).
    virtual BehaviorSubject<SipCallModelRef>& getCallStream() = 0;
    virtual void getCurrentCall(Answer<SipCallModelRef> answer) = 0;
    // The single view slot (the home shell) and the single return slot (the
    // return-to-call pill): the last setter wins; both are told the current
    // view state at once when a call exists and the state is not NONE.
    virtual void setViewCallAction(ViewAction action) = 0;
    virtual void setReturnCallAction(ViewAction action) = 0;
    // The two slots of the call's duration text ("mm:ss"); last setter wins.
    virtual void setTimerChangedIn(TimerText action) = 0;
    virtual void setTimerChangedOut(TimerText action) = 0;

    // Call controls.

    // Answers the ringing call, or remembers an accept that came before the INVITE.
    virtual void pickUpCall(Done done) = 0;
    // Hangs up or declines the current call with 603; `hard` changes nothing.
    virtual void handUpCall(bool hard, Done done) = 0;
    // Toggles our own hold of the current call; false when it cannot.
    virtual void holdAction(Answer<bool> answer) = 0;
    virtual void muteAction(Answer<bool> answer) = 0;
    virtual void enableSpeaker(Answer<bool> answer) = 0;
    // 0 when done, -1 on error.
    virtual void setBluetooth(Answer<int> answer) = 0;
    // Sends DTMF; answers the same text.
    virtual void sendTone(const QString& tone, Answer<QString> answer) = 0;
    // Blind transfer of the current call.
    virtual void transfer(const QString& target, Done done) = 0;
    // Marks the call connected and shown while an answer is under way; the
    // text is ignored.
    virtual void connectingWaiting(const QString& ignored, Done done) = 0;
    // Back on the call page.
    virtual void returnToCall(Done done) = 0;
    // The call page was left during a call.
    virtual void callInProgressOut(Done done) = 0;
    // The full-screen call page shows (hides) the call.
    virtual void inCallPage() = 0;
    virtual void outCallPage() = 0;

    // Lifecycle.

    // The microphone permission (always granted on the desktop).
    virtual void requestAudioPermission(Answer<bool> answer) = 0;
    // Stops timers, ends call screens and disposes the SIP wrapper.
    virtual void destroy() = 0;
};
