#pragma once

#include "sip/sip_call_model.h"
#include "ui/base/bloc/base_bloc.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QString>

#include <memory>

class SipCallManager;

// The controller every call view drives the current call with: it follows
// the call manager's call stream and duration text and forwards each action
// to the manager. The manager keeps one duration callback, so the most
// recently created controller is the one whose timerStream moves.
class SipBloC : public BaseBloC {
public:
    explicit SipBloC(std::shared_ptr<SipCallManager> callManager);
    ~SipBloC() override;

    // Every call snapshot the manager publishes (the latest one first).
    BehaviorSubject<SipCallModelRef>& callStream() { return callStream_; }
    // The call's duration text ("mm:ss"), no value before the manager's first.
    BehaviorSubject<QString>& timerStream() { return *timerStream_; }
    // The results of the Bluetooth switch.
    BehaviorSubject<int>& bluetoothStream() { return bluetoothStream_; }

    // Shows the call as in progress at once, then answers it.
    void pickUpCall();
    void handUpCall();
    void hardHandUpCall();
    void holdAction();
    void muteAction();
    void speaker();
    void setBluetooth();
    void sendTone(const QString& key);
    // Blind transfer of the current call.
    void transfer(const QString& target);
    // The full-screen call page's slots (a page the desktop never shows).
    void inCallPage();
    void outCallPage();
    void callInProgressOut();
    void requestAudioPermission();

    void dispose() override;

private:
    std::shared_ptr<SipCallManager> callManager_;
    BehaviorSubject<SipCallModelRef> callStream_;
    // Shared with the callback the manager keeps, which may outlive us.
    std::shared_ptr<BehaviorSubject<QString>> timerStream_;
    BehaviorSubject<int> bluetoothStream_;
    Subscription callSubscription_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
