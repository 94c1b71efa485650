#include "sip/call_end_reason.h"

#include "res/strings/custom_localizations_delegate.h"

#include <optional>

namespace {

using Cause = SipCallEvent::Cause;

std::optional<CallEndReason> byStatus(int code)
{
    switch (code) {
    case 486:
    case 600: return CallEndReason::busy;
    case 603: return CallEndReason::declined;
    case 404:
    case 484:
    case 485:
    case 604: return CallEndReason::notFound;
    case 408:
    case 410:
    case 480:
    case 503:
    case 504: return CallEndReason::unavailable;
    case 401:
    case 407: return CallEndReason::notRegistered;
    case 488:
    case 606: return CallEndReason::mediaFailed;
    // The caller gave up before the call was answered.
    case 487: return CallEndReason::hungUp;
    default: return std::nullopt;
    }
}

CallEndReason byCause(Cause cause)
{
    switch (cause) {
    case Cause::None:
    case Cause::Bye:
    case Cause::Canceled: return CallEndReason::hungUp;
    case Cause::Busy: return CallEndReason::busy;
    case Cause::Rejected: return CallEndReason::declined;
    case Cause::NotFound: return CallEndReason::notFound;
    case Cause::Unavailable:
    case Cause::RequestTimeout: return CallEndReason::unavailable;
    case Cause::AuthenticationError:
    case Cause::ConnectionError: return CallEndReason::notRegistered;
    case Cause::MediaError: return CallEndReason::mediaFailed;
    case Cause::Other: return CallEndReason::failed;
    }
    return CallEndReason::failed;
}

} // namespace

CallEndReason callEndReasonOf(const SipCallEvent& event)
{
    if (event.type != SipCallEvent::Type::Failed) return CallEndReason::hungUp;
    // The stack gave up on its own (an answer never acknowledged).
    if (event.originator == SipCallEvent::Originator::System) return CallEndReason::failed;
    if (event.originator == SipCallEvent::Originator::Local) {
        // Our own media session could not take part: no relay candidate
        // (the engine's own words), or no description it could make or take.
        if (event.cause == Cause::MediaError)
            return event.text.contains(QLatin1String("no relay candidate")) ? CallEndReason::relayUnreachable
                                                                              : CallEndReason::mediaFailed;
        // Our own cancel, decline or busy answer.
        return CallEndReason::hungUp;
    }
    if (const auto reason = byStatus(event.statusCode)) return *reason;
    if (event.statusCode >= 300) return CallEndReason::failed;
    return byCause(event.cause);
}

QString callEndReasonText(CallEndReason reason)
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    switch (reason) {
    case CallEndReason::hungUp: return QString();
    case CallEndReason::busy: return s.callEndedBusy();
    case CallEndReason::declined: return s.callEndedDeclined();
    case CallEndReason::notFound: return s.callEndedNotFound();
    case CallEndReason::unavailable: return s.callEndedUnavailable();
    case CallEndReason::notRegistered: return s.callRefusedNotRegistered();
    case CallEndReason::relayUnreachable: return s.callEndedRelayUnreachable();
    case CallEndReason::mediaFailed: return s.callEndedMediaFailed();
    case CallEndReason::mediaLost: return s.callEndedMediaLost();
    case CallEndReason::failed: return s.callEndedFailed();
    }
    return QString();
}
