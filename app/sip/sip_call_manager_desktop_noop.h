#pragma once

#include "sip/sip_call_manager.h"

// A call manager that does nothing and answers neutrally. The registry can
// select it instead of SipCallManagerImpl (the switch is off).
class SipCallManagerDesktopNoop : public SipCallManager {
public:
    void registerAccount() override {}
    void unregister() override {}
    void isRegistered(Answer<bool> answer) override;
    void setDND(bool value, Answer<bool> answer) override;
    void getConnectionStatus(Answer<SipConnectingStatus> answer) override;
    BehaviorSubject<SipConnectingStatus>& getConnectionStream() override { return connection_; }
    BehaviorSubject<SipCallModelRef>& getCallStream() override { return calls_; }
    void getCurrentCall(Answer<SipCallModelRef> answer) override;
    void setViewCallAction(ViewAction) override {}
    void setReturnCallAction(ViewAction) override {}
    void setTimerChangedIn(TimerText) override {}
    void setTimerChangedOut(TimerText) override {}
    void pickUpCall(Done done) override;
    void handUpCall(bool hard, Done done) override;
    void holdAction(Answer<bool> answer) override;
    void muteAction(Answer<bool> answer) override;
    void enableSpeaker(Answer<bool> answer) override;
    void setBluetooth(Answer<int> answer) override;
    void sendTone(const QString& tone, Answer<QString> answer) override;
    void transfer(const QString& target, Done done) override;
    void connectingWaiting(const QString& ignored, Done done) override;
    void returnToCall(Done done) override;
    void callInProgressOut(Done done) override;
    void inCallPage() override {}
    void outCallPage() override {}
    void requestAudioPermission(Answer<bool> answer) override;
    void destroy() override {}

private:
    BehaviorSubject<SipConnectingStatus> connection_{SipConnectingStatus::NONE};
    // Never emits.
    BehaviorSubject<SipCallModelRef> calls_;
};
