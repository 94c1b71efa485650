#include "sip/call_manager/active_call.h"

#include "res/strings/custom_localizations_delegate.h"
#include "sip/call_manager/call_manager_support.h"
#include "sip/call_manager/call_publisher.h"
#include "sip/call_manager/incoming_calls.h"
#include "sip/sip_call_manager.h"
#include "sip/sip_ua_helper.h"
#include "utils/logger.h"

#include <QPointer>
#include <QStringList>

#include <utility>

ActiveCall::ActiveCall(CallManagerSupport& support, std::shared_ptr<SipUAHelper> sipUAHelper,
                       CallPublisher& publisher, const IncomingCalls& incoming, SipCallManager& manager)
    : support_(support), sipUAHelper_(std::move(sipUAHelper)), publisher_(publisher), incoming_(incoming),
      manager_(manager)
{
}

void ActiveCall::install()
{
    QPointer<ActiveCall> self(this);
    auto guarded = guardedMembers(this);
    HoldStateListener hold;
    hold.onHoldStateChanged = guarded(&ActiveCall::onHoldStateChanged);
    sipUAHelper_->setHoldStateListener(std::move(hold));

    IceConnectionStateListener ice;
    ice.onIceStateChanged = guarded(&ActiveCall::onIceStateChanged);
    sipUAHelper_->setIceConnectionStateListener(std::move(ice));

    AudioDeviceListener devices;
    devices.onMissingDevicesChanged = guarded(&ActiveCall::onMissingDevicesChanged);
    sipUAHelper_->setAudioDeviceListener(std::move(devices));

    // A transfer the far end accepted ends our leg (reported as the call's
    // end); one it refused or that failed keeps the call, and the user is told.
    TransferListener transfer;
    transfer.onTransferFailed = [self](const QString& target, int statusCode, const QString& reason) {
        if (!self) return;
        CallManagerSupport::callFlow(QStringLiteral("transfer to %1 failed (%2 %3) — the call continues")
                     .arg(target)
                     .arg(statusCode)
                     .arg(reason));
        self->support_.notice(CustomLocalizationsDelegate::stringsBase->transferFailed());
    };
    sipUAHelper_->setTransferListener(std::move(transfer));
}

CallEndReason ActiveCall::endReason(CallEndReason reported)
{
    if (endingBecause_) return *std::exchange(endingBecause_, std::nullopt);
    return reported;
}

void ActiveCall::onMissingDevicesChanged(bool inputMissing, bool outputMissing)
{
    SipCallModel& call = publisher_.call();
    const bool inputGone = inputMissing && !call.inputMissing;
    const bool outputGone = outputMissing && !call.outputMissing;
    if (inputMissing == call.inputMissing && outputMissing == call.outputMissing) return;
    CallManagerSupport::callFlow(QStringLiteral("audio devices: microphone %1, output %2")
                 .arg(inputMissing ? QStringLiteral("missing") : QStringLiteral("in use"),
                      outputMissing ? QStringLiteral("missing") : QStringLiteral("in use")));
    call.inputMissing = inputMissing;
    call.outputMissing = outputMissing;
    publisher_.publish();
    // One toast (a new toast replaces the one on screen) for what went missing now.
    QStringList gone;
    if (inputGone) gone << CustomLocalizationsDelegate::stringsBase->callNoMicrophone();
    if (outputGone) gone << CustomLocalizationsDelegate::stringsBase->callNoAudioOutput();
    if (!gone.isEmpty()) support_.notice(gone.join(QLatin1Char(' ')));
}

void ActiveCall::onHoldStateChanged(HoldState state)
{
    SipCallModel& call = publisher_.call();
    call.hold = state == HoldState::localHold;
    call.remoteHold =
        state == HoldState::remoteHold || (state == HoldState::localHold && sipUAHelper_->isRemoteHeld());
    publisher_.publish();
    publisher_.deriveViewState();
}

void ActiveCall::onIceStateChanged(IceConnectionState state)
{
    publisher_.call().iceState = state;
    publisher_.publish();
    if (state == IceConnectionState::failed) {
        if (Logger* logger = support_.logger()) logger->log(QStringLiteral("[CALL FLOW] media path failed — hanging up"));
        if (sipUAHelper_->hasCurrentCall()) endingBecause_ = CallEndReason::mediaLost;
        manager_.handUpCall(false, {});
    }
}

void ActiveCall::holdAction(Answer<bool> answer)
{
    bool held = false;
    try {
        held = sipUAHelper_->hold();
    } catch (...) {
        support_.logError(QStringLiteral("holdAction"), std::current_exception());
    }
    answerWith(answer, held);
}

void ActiveCall::muteAction(Answer<bool> answer)
{
    try {
        const bool value = !publisher_.call().mute;
        sipUAHelper_->mute(value);
        publisher_.call().mute = value;
        publisher_.publish();
        publisher_.deriveViewState();
    } catch (...) {
        support_.logError(QStringLiteral("muteAction"), std::current_exception());
        answerWith(answer, false);
        return;
    }
    answerWith(answer, true);
}

void ActiveCall::enableSpeaker(Answer<bool> answer)
{
    try {
        SipCallModel& call = publisher_.call();
        call.speaker = !call.speaker;
        sipUAHelper_->enableSpeaker(call.speaker);
        if (call.speaker && call.bluetooth) call.bluetooth = false;
        publisher_.publish();
        publisher_.deriveViewState();
    } catch (...) {
        support_.logError(QStringLiteral("enableSpeaker"), std::current_exception());
        answerWith(answer, false);
        return;
    }
    answerWith(answer, true);
}

void ActiveCall::setBluetooth(Answer<int> answer)
{
    try {
        SipCallModel& call = publisher_.call();
        call.bluetooth = !call.bluetooth;
        if (call.bluetooth && call.speaker) {
            call.speaker = false;
            sipUAHelper_->enableSpeaker(false);
        }
        publisher_.publish();
        publisher_.deriveViewState();
    } catch (...) {
        support_.logError(QStringLiteral("setBluetooth"), std::current_exception());
        answerWith(answer, -1);
        return;
    }
    answerWith(answer, 0);
}

void ActiveCall::sendTone(const QString& tone, Answer<QString> answer)
{
    try {
        sipUAHelper_->sendDTMF(tone);
    } catch (...) {
        support_.logError(QStringLiteral("sendTone"), std::current_exception());
    }
    answerWith(answer, tone);
}

void ActiveCall::transfer(const QString& target, Done done)
{
    try {
        sipUAHelper_->transfer(target);
    } catch (...) {
        support_.logError(QStringLiteral("transfer"), std::current_exception());
    }
    answerWith(done);
}

void ActiveCall::connectingWaiting(Done done)
{
    // A ringing call is shown connected once it is, not before.
    if (incoming_.isUnansweredIncoming()) {
        answerWith(done);
        return;
    }
    publisher_.call().state = CallState::OUTGOING_PROGRESS_IN;
    publisher_.publish();
    publisher_.deriveViewState();
    answerWith(done);
}

void ActiveCall::callInProgressOut(Done done)
{
    if (publisher_.call().state != CallState::NONE) {
        publisher_.call().state = CallState::OUTGOING_PROGRESS_OUT;
        publisher_.publish();
        publisher_.deriveViewState();
    }
    answerWith(done);
}

void ActiveCall::setInsideCallPage(bool inside)
{
    publisher_.call().insideCallPage = inside;
}
