#include "sip/call_manager/outgoing_calls.h"

#include "access/device_permission_manager.h"
#include "domain/repository/call_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/call_manager/active_call.h"
#include "sip/call_manager/call_manager_support.h"
#include "sip/call_manager/call_publisher.h"
#include "sip/call_manager/sip_registration_keeper.h"
#include "sip/desktop/desktop_call_services.h"
#include "sip/sip_ua_helper.h"
#include "utils/app_utils.h"

#include <QPointer>
#include <QTimer>

#include <utility>

OutgoingCalls::OutgoingCalls(CallManagerSupport& support, std::shared_ptr<SipUAHelper> sipUAHelper,
                             std::shared_ptr<CallRepository> callRepository,
                             std::shared_ptr<DevicePermissionManager> devicePermissionManager,
                             CallPublisher& publisher, SipRegistrationKeeper& registration, ActiveCall& activeCall)
    : support_(support), sipUAHelper_(std::move(sipUAHelper)), callRepository_(std::move(callRepository)),
      devicePermissionManager_(std::move(devicePermissionManager)), publisher_(publisher),
      registration_(registration), activeCall_(activeCall)
{
}

void OutgoingCalls::start()
{
    QPointer<OutgoingCalls> self(this);
    subscription_ = callRepository_->initCallStream().listen([self](const QString& number) {
        if (self) self->onOutgoingNumber(number);
    });
}

void OutgoingCalls::stop()
{
    subscription_.cancel();
}

void OutgoingCalls::dropPending()
{
    pending_ = false;
    ++attempt_;
}

void OutgoingCalls::callEnded()
{
    pending_ = false;
    placedAfterHangUp_ = PlacedAfterHangUp::no;
}

void OutgoingCalls::onOutgoingNumber(const QString& requested)
{
    if (support_.destroyed()) return;
    try {
        if (!devicePermissionManager_->requestPermission()) return;
    } catch (...) {
        support_.logError(QStringLiteral("outgoing call: permission"), std::current_exception());
        return;
    }
    if (AppUtils::cleanPhoneNumber(requested).isEmpty()) {
        // A row without a number (an anonymous caller): nothing to dial.
        CallManagerSupport::callFlow(QStringLiteral("outgoing call refused — no number"));
        publisher_.tellEndReason(CallEndReason::notFound);
        return;
    }
    if (sipUAHelper_->hasCurrentCall()) {
        // The controls act on the current call only: a second outgoing call
        // would ring unseen. The current call and its model stay as they are.
        CallManagerSupport::callFlow(QStringLiteral("outgoing call refused — a call is in progress"));
        support_.notice(CustomLocalizationsDelegate::stringsBase->callRefusedCallInProgress());
        return;
    }
    if (!sipUAHelper_->isRegistered()) {
        // Not dialled later either: a call that starts minutes after the
        // click would surprise the user.
        CallManagerSupport::callFlow(QStringLiteral("outgoing call refused — not registered"));
        publisher_.tellEndReason(CallEndReason::notRegistered);
        registration_.fastRegister();
        return;
    }
    const quint64 attempt = ++attempt_;
    const QString number = AppUtils::cleanPhoneNumber(requested);
    QPointer<OutgoingCalls> self(this);
    support_.lookupContact(requested, QString(), [self, attempt, requested, number](std::optional<BaseContact> contact) {
        if (!self || self->support_.destroyed() || attempt != self->attempt_) return;
        if (contact) {
            self->placeOutgoing(attempt, number, contact);
            return;
        }
        // The lookup failed: name the call after the first extension with that number.
        try {
            self->callRepository_->getExtensions([self, attempt, requested, number](const QList<Extension>& list) {
                if (!self || self->support_.destroyed() || attempt != self->attempt_) return;
                std::optional<BaseContact> byExtension;
                for (const Extension& e : list) {
                    if (e.extension == requested) {
                        byExtension = CallManagerSupport::builtContact(e.extension, e.toString());
                        break;
                    }
                }
                self->placeOutgoing(attempt, number, byExtension);
            });
        } catch (...) {
            self->support_.logError(QStringLiteral("outgoing call: extensions"), std::current_exception());
            self->placeOutgoing(attempt, number, std::nullopt);
        }
    });
}

void OutgoingCalls::placeOutgoing(quint64 attempt, const QString& number, const std::optional<BaseContact>& contact)
{
    if (sipUAHelper_->hasCurrentCall()) {
        CallManagerSupport::callFlow(QStringLiteral("outgoing call refused — a call is in progress"));
        support_.notice(CustomLocalizationsDelegate::stringsBase->callRefusedCallInProgress());
        return;
    }
    activeCall_.forgetEndingReason();
    publisher_.reset();
    SipCallModel& call = publisher_.call();
    call.state = CallState::INIT_CALL;
    call.phoneNumber = number;
    call.contact = contact;
    publisher_.deriveViewState();
    pending_ = true;
    placedAfterHangUp_ = PlacedAfterHangUp::no;
    publisher_.publish();
    QPointer<OutgoingCalls> self(this);
    startCall(number, [self, attempt](bool placed) {
        if (!self || self->support_.destroyed()) return;
        if (attempt != self->attempt_) {
            // Hung up (or overtaken) while it was being placed: end it once
            // the wrapper has taken it as its current call.
            if (placed) {
                self->placedAfterHangUp_ = PlacedAfterHangUp::toEnd;
                // The stack reports the new call on the event loop: end it after that.
                QTimer::singleShot(0, self, [self] {
                    if (self) self->endCallPlacedAfterHangUp();
                });
            }
            return;
        }
        if (!placed) {
            CallManagerSupport::callFlow(QStringLiteral("outgoing call refused — the SIP transport is down"));
            self->refuseOutgoing(CallEndReason::notRegistered);
            if (!self->sipUAHelper_->isRegistered()) self->registration_.fastRegister();
        }
    });
}

bool OutgoingCalls::endIfPlacedAfterHangUp()
{
    if (placedAfterHangUp_ == PlacedAfterHangUp::no) return false;
    endCallPlacedAfterHangUp();
    return true;
}

void OutgoingCalls::endCallPlacedAfterHangUp()
{
    if (placedAfterHangUp_ != PlacedAfterHangUp::toEnd || !sipUAHelper_->hasCurrentCall()) return;
    placedAfterHangUp_ = PlacedAfterHangUp::ended;
    CallManagerSupport::callFlow(QStringLiteral("a call placed after hang-up — ending it"));
    sipUAHelper_->hangUp(SipUAHelper::kDecline);
}

void OutgoingCalls::startCall(const QString& number, std::function<void(bool)> answer)
{
    QPointer<OutgoingCalls> self(this);
    auto place = [self, number, answer] {
        if (!self) return;
        try {
            self->sipUAHelper_->startCall(number, [self, answer](bool placed) {
                if (self && placed) self->pending_ = false;
                answerWith(answer, placed);
            });
        } catch (...) {
            if (self) self->support_.logError(QStringLiteral("startCall"), std::current_exception());
            answerWith(answer, false);
        }
    };
    if (DesktopCallServices* desktop = support_.desktop()) desktop->stopAudioTest(place);
    else place();
}

void OutgoingCalls::refuseOutgoing(CallEndReason reason)
{
    pending_ = false;
    ++attempt_;
    if (!sipUAHelper_->hasCurrentCall()) {
        publisher_.reset();
        publisher_.call().endReason = reason;
        publisher_.publish();
        publisher_.deriveViewState();
    }
    support_.notice(callEndReasonText(reason));
}
