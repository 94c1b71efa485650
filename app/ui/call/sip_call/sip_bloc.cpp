/*
 * Connects the call views to the call manager. Call snapshots come in through a subscription and
 * duration texts through a callback, each feeding a stream; actions go out as direct calls to the
 * manager. The Bluetooth switch is the one action whose result comes back, on its own stream.
 * dispose() cancels the subscription and closes all three streams.
 */
#include "ui/call/sip_call/sip_bloc.h"

#include "sip/sip_call_manager.h"

SipBloC::SipBloC(std::shared_ptr<SipCallManager> callManager)
    : callManager_(std::move(callManager)), timerStream_(std::make_shared<BehaviorSubject<QString>>())
{
    callSubscription_ = callManager_->getCallStream().listen(
        [this](const SipCallModelRef& model) { sinkAdd(callStream_, model); });
    // Captures the stream weakly and not this object, so a text that comes after destruction finds
    // no stream and is dropped.
    std::weak_ptr<BehaviorSubject<QString>> timer = timerStream_;
    callManager_->setTimerChangedIn([timer](const QString& text) {
        if (const auto t = timer.lock()) sinkAdd(*t, text);
    });
}

SipBloC::~SipBloC()
{
    callSubscription_.cancel();
}

void SipBloC::pickUpCall()
{
    std::weak_ptr<SipCallManager> manager = callManager_;
    // The call is answered from the completion callback, so the in-progress step has finished
    // before pickUpCall() runs.
    callManager_->connectingWaiting(QString(), [manager] {
        if (const auto m = manager.lock()) m->pickUpCall({});
    });
}

void SipBloC::handUpCall()
{
    callManager_->handUpCall(false, {});
}

void SipBloC::hardHandUpCall()
{
    // The true flag is the only difference from handUpCall().
    callManager_->handUpCall(true, {});
}

void SipBloC::holdAction()
{
    callManager_->holdAction({});
}

void SipBloC::muteAction()
{
    callManager_->muteAction({});
}

void SipBloC::speaker()
{
    callManager_->enableSpeaker({});
}

void SipBloC::setBluetooth()
{
    // Expires with this object, so a late result never touches a destroyed bluetoothStream_.
    std::weak_ptr<int> alive = lifetime_;
    callManager_->setBluetooth([this, alive](int result) {
        if (!alive.expired()) sinkAdd(bluetoothStream_, result);
    });
}

void SipBloC::sendTone(const QString& key)
{
    callManager_->sendTone(key, {});
}

void SipBloC::transfer(const QString& target)
{
    callManager_->transfer(target, {});
}

void SipBloC::inCallPage()
{
    callManager_->inCallPage();
}

void SipBloC::outCallPage()
{
    callManager_->outCallPage();
}

void SipBloC::callInProgressOut()
{
    callManager_->callInProgressOut({});
}

void SipBloC::requestAudioPermission()
{
    callManager_->requestAudioPermission({});
}

void SipBloC::dispose()
{
    callSubscription_.cancel();
    callStream_.close();
    timerStream_->close();
    bluetoothStream_.close();
}
