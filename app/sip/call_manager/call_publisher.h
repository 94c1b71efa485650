#pragma once

#include "sip/call_end_reason.h"
#include "sip/call_view_state.h"
#include "sip/sip_call_model.h"
#include "utils/rx/behavior_subject.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CallManagerSupport;
class OneShotTimer;

// The call as the views see it: the current call model (and the held one
// during call waiting), its publication on the call stream, the view state
// derived from it and told to the view and return slots, and the duration
// timer with its two text slots. The other parts of the call manager change
// the model and then publish it here.
class CallPublisher : public QObject {
public:
    using ViewAction = std::function<void(CallViewState)>;
    using TimerText = std::function<void(const QString&)>;

    static constexpr int kDurationTickMs = 990;

    explicit CallPublisher(CallManagerSupport& support);
    ~CallPublisher() override;

    // The current call model; a new one with each call.
    SipCallModel& call() const { return *currentCall_; }
    std::shared_ptr<SipCallModel> callModel() const { return currentCall_; }
    // Counts call models: a lookup that finishes after its call ended or
    // was replaced changes nothing.
    quint64 generation() const { return generation_; }
    // A fresh, empty model (not published yet).
    void reset();
    // Makes `model` the current call (a held call coming back).
    void replace(std::shared_ptr<SipCallModel> model);
    // The call on hold behind the current one (call waiting), or none.
    const std::shared_ptr<SipCallModel>& held() const { return heldCall_; }
    void setHeld(std::shared_ptr<SipCallModel> model) { heldCall_ = std::move(model); }

    BehaviorSubject<SipCallModelRef>& stream() { return callSubject_; }
    void publish();
    // The view state of the current model; the slots hear of a change.
    void deriveViewState();
    CallViewState viewState() const { return viewState_; }
    // Tells the view slot the current view state again.
    void tellView() const;
    // `hasCall`: the slot hears the current state at once (when not NONE).
    void setViewCallAction(ViewAction action, bool hasCall);
    void setReturnCallAction(ViewAction action, bool hasCall);
    void setTimerChangedIn(TimerText action) { timerChangedIn_ = std::move(action); }
    void setTimerChangedOut(TimerText action) { timerChangedOut_ = std::move(action); }

    // Counts the seconds of the current (and the held) call from zero.
    void startDurationTimer();
    void stopDurationTimer();

    // Why a call ended or could not start, told in the published model (the
    // softphone shows it, when no call is shown) and as a toast; nothing for
    // a hang-up.
    void tellEndReason(CallEndReason reason);

private:
    void onDurationTick();

    CallManagerSupport& support_;
    std::shared_ptr<SipCallModel> currentCall_;
    std::shared_ptr<SipCallModel> heldCall_;
    quint64 generation_ = 0;
    CallViewState viewState_ = CallViewState::NONE;
    BehaviorSubject<SipCallModelRef> callSubject_;
    ViewAction viewCallAction_;
    ViewAction returnCallAction_;
    TimerText timerChangedIn_;
    TimerText timerChangedOut_;
    std::unique_ptr<OneShotTimer> durationTimer_;
};
