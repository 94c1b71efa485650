#include "sip/call_manager/incoming_calls.h"

#include "sip/call_manager/call_manager_support.h"
#include "sip/call_manager/call_publisher.h"
#include "sip/call_manager/do_not_disturb.h"
#include "sip/call_manager/outgoing_calls.h"
#include "sip/call_manager/sip_registration_keeper.h"
#include "sip/desktop/desktop_call_services.h"
#include "sip/push/incoming_call_service.h"
#include "sip/sip_call_manager.h"
#include "sip/sip_ua_helper.h"
#include "utils/one_shot_timer.h"

#include <QPointer>

#include <utility>

IncomingCalls::IncomingCalls(CallManagerSupport& support, std::shared_ptr<SipUAHelper> sipUAHelper,
                             CallPublisher& publisher, const DoNotDisturb& dnd)
    : support_(support), sipUAHelper_(std::move(sipUAHelper)), publisher_(publisher), dnd_(dnd),
      pendingAcceptTimer_(support.makeTimer()), answerFirstTimer_(support.makeTimer()),
      answerRetryTimer_(support.makeTimer()), answerFreeTimer_(support.makeTimer())
{
}

IncomingCalls::~IncomingCalls() = default;

void IncomingCalls::link(SipRegistrationKeeper& registration, OutgoingCalls& outgoing, SipCallManager& manager)
{
    registration_ = &registration;
    outgoing_ = &outgoing;
    manager_ = &manager;
}

void IncomingCalls::install()
{
    QPointer<IncomingCalls> self(this);
    auto guarded = guardedMembers(this, &support_);
    IncomingCallListener incoming;
    incoming.onIncomingCall = [self](const QString& number, bool /*video*/, const QString& displayName) {
        if (self && !self->support_.destroyed()) self->onIncomingCall(number, displayName);
    };
    sipUAHelper_->setIncomingCallListener(std::move(incoming));

    CallWaitingListener waiting;
    waiting.onWaitingCall = guarded(&IncomingCalls::onWaitingCall);
    waiting.onWaitingEnded = guarded(&IncomingCalls::onWaitingEnded);
    waiting.onHeldEnded = guarded(&IncomingCalls::onHeldEnded);
    waiting.onHeldRestored = guarded(&IncomingCalls::onHeldRestored);
    sipUAHelper_->setCallWaitingListener(std::move(waiting));
    sipUAHelper_->setCallWaitingEnabled(true);

    if (DesktopCallServices* desktop = support_.desktop()) {
        DesktopCallActions actions;
        actions.notificationAccept = guarded(&IncomingCalls::acceptFromDesktop);
        actions.notificationDecline = guarded(&IncomingCalls::declineFromDesktop);
        actions.notificationOpen = guarded(&IncomingCalls::openFromNotification);
        actions.cardAccept = guarded(&IncomingCalls::acceptFromDesktop);
        actions.cardDecline = guarded(&IncomingCalls::declineFromDesktop);
        actions.acceptWaiting = guarded(&IncomingCalls::acceptWaitingCall);
        actions.rejectWaiting = guarded(&IncomingCalls::rejectWaitingCall);
        actions.swap = guarded(&IncomingCalls::swapCalls);
        actions.hangUpHeld = [self] {
            if (self && !self->support_.destroyed()) self->sipUAHelper_->hangUpHeld();
        };
        desktop->setActions(std::move(actions));
    }
}

void IncomingCalls::stop()
{
    pendingAcceptTimer_->cancel();
    answerFirstTimer_->cancel();
    answerRetryTimer_->cancel();
    answerFreeTimer_->cancel();
}

QString IncomingCalls::shownName(const std::optional<BaseContact>& contact, const QString& fallback)
{
    return contact ? contact->displayName() : fallback;
}

bool IncomingCalls::isUnansweredIncoming() const
{
    const CallState state = publisher_.call().state;
    return incomingGeneration_ == publisher_.generation() && sipUAHelper_->hasCurrentCall() &&
           !sipUAHelper_->isCurrentConnected() && (state == CallState::INCOMING || state == CallState::INIT_CALL);
}

void IncomingCalls::pickUp(Done done)
{
    // The views' Accept answers a ringing call the way the card and the
    // notification do: with the retrying answer sequence, connected only
    // once the stack says so.
    if (isUnansweredIncoming()) {
        if (publisher_.call().state == CallState::INCOMING) acceptFromDesktop();
        else answerWithRetry();
        answerWith(done);
        return;
    }
    answerOnce(std::move(done));
}

void IncomingCalls::onIncomingCall(const QString& number, const QString& displayName)
{
    CallManagerSupport::callFlow(QStringLiteral("SIP INVITE received (number=%1)").arg(number));
    if (dnd_.refusesCalls()) {
        CallManagerSupport::callFlow(QStringLiteral("DND active — rejecting INVITE with 486"));
        sipUAHelper_->hangUp(SipUAHelper::kBusyHere);
        clearPendingAccept();
        IncomingCallService::instance().endAllCalls();
        return;
    }
    outgoing_->clearPending();
    // The call's own model from now on: a lookup still running for an
    // earlier call changes nothing.
    publisher_.reset();
    const quint64 generation = publisher_.generation();
    incomingGeneration_ = generation;
    QPointer<IncomingCalls> self(this);
    support_.lookupContact(number, displayName, [self, generation, number, displayName](std::optional<BaseContact> contact) {
        // The call ended (or another took its place) during the lookup:
        // nothing rings and nothing shows.
        if (!self || self->support_.destroyed() || generation != self->publisher_.generation() ||
            !self->sipUAHelper_->hasCurrentCall())
            return;
        self->presentIncoming(number, displayName, contact);
    });
}

void IncomingCalls::presentIncoming(const QString& number, const QString& displayName,
                                    const std::optional<BaseContact>& contact)
{
    SipCallModel& call = publisher_.call();
    call.phoneNumber = number;
    call.contact = contact;
    if (pendingAccept_) {
        const bool same = pendingAcceptNumber_ == number;
        clearPendingAccept();
        if (same) {
            call.state = CallState::INIT_CALL;
            publisher_.publish();
            publisher_.deriveViewState();
            CallManagerSupport::callFlow(QStringLiteral("INVITE arrived with pendingAccept → auto-answer"));
            answerWithRetry(true);
            return;
        }
        // Kept for another caller: this one rings like any call.
        CallManagerSupport::callFlow(QStringLiteral("pendingAccept was for another call — dropped"));
    }
    call.state = CallState::INCOMING;
    publisher_.publish();
    publisher_.deriveViewState();
    DesktopCallServices* desktop = support_.desktop();
    if (!desktop) return;
    desktop->stopAudioTest({});
    desktop->startRingtone();
    const QString name = shownName(contact, displayName);
    if (desktop->isWindowInFront()) return;
    const quint64 generation = publisher_.generation();
    desktop->showIncomingNotification(name, number);
    // Answered, declined or ended meanwhile: no card.
    if (generation == publisher_.generation() && publisher_.call().state == CallState::INCOMING)
        desktop->showCard(name, number);
}

void IncomingCalls::answerOnce(Done done)
{
    if (DesktopCallServices* desktop = support_.desktop()) desktop->stopRingtone();
    const SipCallModel& call = publisher_.call();
    if (!sipUAHelper_->hasCurrentCall()) {
        // Its SIP call is missing. An accept is kept only for the call the
        // user saw (and only that caller's INVITE answers it); without one,
        // it would open the microphone on whichever call came next.
        const bool seen = incomingGeneration_ == publisher_.generation() && !call.phoneNumber.isEmpty() &&
                          (call.state == CallState::INCOMING || call.state == CallState::INIT_CALL);
        if (!seen) {
            CallManagerSupport::callFlow(QStringLiteral("accept without a call — not kept"));
            answerWith(done);
            return;
        }
        setPendingAccept(call.phoneNumber);
        if (!sipUAHelper_->isRegistered()) registration_->fastRegister();
        answerWith(done);
        return;
    }
    if (call.state == CallState::NONE) {
        // The SIP call is not shown yet (its contact is being looked up):
        // an Accept from a view that still shows nothing answers nothing.
        CallManagerSupport::callFlow(QStringLiteral("accept with no call shown — ignored"));
        answerWith(done);
        return;
    }
    try {
        sipUAHelper_->answer([done] { answerWith(done); });
    } catch (...) {
        support_.logError(QStringLiteral("pickUpCall"), std::current_exception());
        answerWith(done);
    }
}

void IncomingCalls::answerWithRetry(bool restart)
{
    if (!restart) {
        if (answerInProgress_) return;
        if (lastAnswerAt_ && lastAnswerAt_->msecsTo(support_.now()) <= kAnswerRepeatMs) return;
    }
    answerInProgress_ = true;
    lastAnswerAt_ = support_.now();
    QPointer<IncomingCalls> self(this);
    answerFirstTimer_->start(0, [self] {
        if (!self) return;
        CallManagerSupport::callFlow(QStringLiteral("answer attempt #1"));
        self->answerOnce({});
    });
    answerRetryTimer_->start(kAnswerRetryMs, [self] {
        if (!self) return;
        const CallState state = self->publisher_.call().state;
        if (state == CallState::OUTGOING_PROGRESS_IN || state == CallState::OUTGOING_PROGRESS_OUT ||
            state == CallState::HOLD || !self->sipUAHelper_->hasCurrentCall())
            return;
        CallManagerSupport::callFlow(QStringLiteral("answer attempt #2 (retry — not in progress)"));
        self->answerOnce({});
    });
    answerFreeTimer_->start(kAnswerFreeMs, [self] {
        if (self) self->answerInProgress_ = false;
    });
}

void IncomingCalls::setPendingAccept(const QString& number)
{
    pendingAccept_ = true;
    pendingAcceptNumber_ = number;
    QPointer<IncomingCalls> self(this);
    pendingAcceptTimer_->start(kPendingAcceptMs, [self] {
        if (!self || !self->pendingAccept_ || self->sipUAHelper_->hasCurrentCall()) return;
        CallManagerSupport::callFlow(QStringLiteral("pendingAccept timeout — no INVITE arrived, clearing flag"));
        self->pendingAccept_ = false;
        self->pendingAcceptNumber_.clear();
        IncomingCallService::instance().endAllCalls();
        self->publisher_.reset();
        self->publisher_.publish();
        self->publisher_.deriveViewState();
    });
}

void IncomingCalls::clearPendingAccept()
{
    pendingAccept_ = false;
    pendingAcceptNumber_.clear();
    pendingAcceptTimer_->cancel();
}

void IncomingCalls::acceptFromDesktop()
{
    DesktopCallServices* desktop = support_.desktop();
    if (desktop && desktop->waitingCall()) {
        desktop->bringToFront();
        acceptWaitingCall();
        return;
    }
    if (desktop) {
        if (desktop->isCardActive()) desktop->dismissCard(true);
        else desktop->bringToFront();
        desktop->cancelIncomingNotification();
    }
    if (!sipUAHelper_->hasCurrentCall() || publisher_.call().state != CallState::INCOMING) return;
    publisher_.call().state = CallState::INIT_CALL;
    publisher_.publish();
    publisher_.deriveViewState();
    answerWithRetry();
}

void IncomingCalls::declineFromDesktop()
{
    DesktopCallServices* desktop = support_.desktop();
    if (desktop && desktop->waitingCall()) {
        desktop->cancelIncomingNotification();
        sipUAHelper_->rejectWaiting();
        return;
    }
    if (desktop) {
        desktop->dismissCard(false);
        desktop->cancelIncomingNotification();
    }
    manager_->handUpCall(false, {});
}

void IncomingCalls::openFromNotification()
{
    DesktopCallServices* desktop = support_.desktop();
    if (!desktop) return;
    if (desktop->isCardActive()) desktop->dismissCard(true);
    else desktop->bringToFront();
}

void IncomingCalls::onWaitingCall(const QString& number, const QString& displayName)
{
    if (dnd_.refusesCalls()) {
        // Do-not-disturb refuses every call, the second one too.
        CallManagerSupport::callFlow(QStringLiteral("DND active — rejecting the second INVITE with 486"));
        sipUAHelper_->rejectWaiting();
        return;
    }
    const quint64 generation = ++waitingGeneration_;
    QPointer<IncomingCalls> self(this);
    support_.lookupContact(number, displayName, [self, generation, number, displayName](std::optional<BaseContact> contact) {
        if (!self || self->support_.destroyed() || generation != self->waitingGeneration_ ||
            !self->sipUAHelper_->hasWaitingCall())
            return;
        self->waitingContact_ = contact;
        DesktopCallServices* desktop = self->support_.desktop();
        if (!desktop) return;
        const QString name = shownName(contact, displayName);
        desktop->setWaitingCall(DesktopOtherCall{number, name});
        desktop->startWaitingTone();
        if (!desktop->isWindowInFront()) desktop->showIncomingNotification(name, number);
    });
}

void IncomingCalls::onWaitingEnded()
{
    ++waitingGeneration_;
    waitingContact_.reset();
    if (DesktopCallServices* desktop = support_.desktop()) {
        desktop->stopWaitingTone();
        desktop->setWaitingCall(std::nullopt);
        desktop->cancelIncomingNotification();
    }
}

void IncomingCalls::onHeldEnded()
{
    publisher_.setHeld(nullptr);
    if (DesktopCallServices* desktop = support_.desktop()) desktop->setHeldCall(std::nullopt);
}

void IncomingCalls::onHeldRestored(const QString& number, const QString& /*displayName*/)
{
    std::shared_ptr<SipCallModel> restored = publisher_.held();
    if (!restored) {
        restored = std::make_shared<SipCallModel>();
        restored->phoneNumber = number;
        restored->state = CallState::OUTGOING_PROGRESS_IN;
    }
    publisher_.setHeld(nullptr);
    if (DesktopCallServices* desktop = support_.desktop()) desktop->setHeldCall(std::nullopt);
    restored->hold = true;
    publisher_.replace(restored);
    publisher_.publish();
    publisher_.deriveViewState();
}

void IncomingCalls::acceptWaitingCall()
{
    DesktopCallServices* desktop = support_.desktop();
    const std::optional<DesktopOtherCall> waiting = desktop ? desktop->waitingCall() : std::nullopt;
    if (!waiting) return;
    ++waitingGeneration_;
    desktop->stopWaitingTone();
    desktop->setWaitingCall(std::nullopt);
    desktop->cancelIncomingNotification();
    if (!sipUAHelper_->hasWaitingCall() || !sipUAHelper_->hasCurrentCall()) {
        // The caller gave up a moment ago.
        waitingContact_.reset();
        return;
    }
    // The contact was looked up when the call began to wait.
    const std::optional<BaseContact> looked = std::exchange(waitingContact_, std::nullopt);
    const std::optional<BaseContact> contact =
        looked ? looked : std::optional<BaseContact>(CallManagerSupport::builtContact(waiting->number, waiting->name));
    std::shared_ptr<SipCallModel> held = publisher_.callModel();
    held->hold = true;
    publisher_.setHeld(held);
    desktop->setHeldCall(DesktopOtherCall{held->phoneNumber, shownName(held->contact, QString())});
    publisher_.reset();
    SipCallModel& call = publisher_.call();
    call.phoneNumber = waiting->number;
    call.contact = contact;
    call.state = CallState::INIT_CALL;
    publisher_.publish();
    publisher_.deriveViewState();
    sipUAHelper_->acceptWaiting([](bool accepted) {
        if (!accepted) CallManagerSupport::callFlow(QStringLiteral("acceptWaiting failed — the waiting call is gone"));
    });
}

void IncomingCalls::rejectWaitingCall()
{
    if (DesktopCallServices* desktop = support_.desktop()) desktop->cancelIncomingNotification();
    sipUAHelper_->rejectWaiting();
}

void IncomingCalls::swapCalls()
{
    if (!publisher_.held() || !sipUAHelper_->swapCalls()) return;
    std::shared_ptr<SipCallModel> former = publisher_.held();
    std::shared_ptr<SipCallModel> current = publisher_.callModel();
    current->hold = true;
    publisher_.setHeld(current);
    if (DesktopCallServices* desktop = support_.desktop())
        desktop->setHeldCall(DesktopOtherCall{current->phoneNumber, shownName(current->contact, QString())});
    former->hold = false;
    publisher_.replace(former);
    publisher_.publish();
    publisher_.deriveViewState();
}
