#include "sip/call_manager/call_publisher.h"

#include "sip/call_manager/call_manager_support.h"
#include "utils/calendar.h"
#include "utils/one_shot_timer.h"

#include <QPointer>

#include <utility>

CallPublisher::CallPublisher(CallManagerSupport& support)
    : support_(support), currentCall_(std::make_shared<SipCallModel>()), durationTimer_(support.makeTimer())
{
}

CallPublisher::~CallPublisher() = default;

void CallPublisher::reset()
{
    currentCall_ = std::make_shared<SipCallModel>();
    ++generation_;
}

void CallPublisher::replace(std::shared_ptr<SipCallModel> model)
{
    currentCall_ = std::move(model);
    ++generation_;
}

void CallPublisher::publish()
{
    callSubject_.add(currentCall_);
}

void CallPublisher::deriveViewState()
{
    const CallViewState derived = callViewStateFor(currentCall_->state, viewState_);
    if (derived == viewState_) return;
    viewState_ = derived;
    answerWith(viewCallAction_, derived);
    answerWith(returnCallAction_, derived);
}

void CallPublisher::tellView() const
{
    answerWith(viewCallAction_, viewState_);
}

void CallPublisher::setViewCallAction(ViewAction action, bool hasCall)
{
    viewCallAction_ = std::move(action);
    if (viewState_ != CallViewState::NONE && hasCall) answerWith(viewCallAction_, viewState_);
}

void CallPublisher::setReturnCallAction(ViewAction action, bool hasCall)
{
    returnCallAction_ = std::move(action);
    if (viewState_ != CallViewState::NONE && hasCall) answerWith(returnCallAction_, viewState_);
}

void CallPublisher::startDurationTimer()
{
    durationTimer_->cancel();
    QPointer<CallPublisher> self(this);
    durationTimer_->start(kDurationTickMs, [self] {
        if (self) self->onDurationTick();
    });
}

void CallPublisher::stopDurationTimer()
{
    durationTimer_->cancel();
}

void CallPublisher::onDurationTick()
{
    // Re-armed first: the callbacks below may take their time.
    startDurationTimer();
    currentCall_->duration += 1;
    if (heldCall_) heldCall_->duration += 1;
    const QString text = Calendar::secondsToDurationStringPlayFormat(currentCall_->duration);
    answerWith(timerChangedOut_, text);
    answerWith(timerChangedIn_, text);
}

void CallPublisher::tellEndReason(CallEndReason reason)
{
    const QString text = callEndReasonText(reason);
    if (text.isEmpty()) return;
    if (currentCall_->state == CallState::NONE) {
        currentCall_->endReason = reason;
        publish();
    }
    support_.notice(text);
}
