/*
 * Turns the type, originator and cause of a call event into fixed lower-case words. The functions
 * are independent of each other and keep no state. Names of several words are joined by hyphens,
 * except "reinvite".
 */
#include "platform/sip/sip_call_event.h"

// The switch has no default, so a compiler can warn when a new enumerator lacks a name.
QString SipCallEvent::typeName(Type t)
{
    switch (t) {
    case Type::New: return QStringLiteral("new");
    case Type::Progress: return QStringLiteral("progress");
    case Type::Accepted: return QStringLiteral("accepted");
    case Type::Confirmed: return QStringLiteral("confirmed");
    case Type::Hold: return QStringLiteral("hold");
    case Type::Unhold: return QStringLiteral("unhold");
    case Type::Muted: return QStringLiteral("muted");
    case Type::Unmuted: return QStringLiteral("unmuted");
    case Type::ReInvite: return QStringLiteral("reinvite");
    case Type::Refer: return QStringLiteral("refer");
    case Type::ReferProgress: return QStringLiteral("refer-progress");
    case Type::ReferFailed: return QStringLiteral("refer-failed");
    case Type::Ended: return QStringLiteral("ended");
    case Type::Failed: return QStringLiteral("failed");
    }
    // Reached only with a value outside the enumeration, for example from a cast integer.
    return QString();
}

QString SipCallEvent::originatorName(Originator o)
{
    switch (o) {
    case Originator::Local: return QStringLiteral("local");
    case Originator::Remote: return QStringLiteral("remote");
    case Originator::System: return QStringLiteral("system");
    }
    return QString();
}

QString SipCallEvent::causeName(Cause c)
{
    switch (c) {
    // None gives the same null string as a value outside the enumeration, so the result cannot
    // tell them apart. An event built without a cause has no name to show, while Other does.
    case Cause::None: return QString();
    case Cause::Bye: return QStringLiteral("bye");
    case Cause::Busy: return QStringLiteral("busy");
    case Cause::Rejected: return QStringLiteral("rejected");
    case Cause::Canceled: return QStringLiteral("canceled");
    case Cause::NotFound: return QStringLiteral("not-found");
    case Cause::Unavailable: return QStringLiteral("unavailable");
    case Cause::RequestTimeout: return QStringLiteral("request-timeout");
    case Cause::AuthenticationError: return QStringLiteral("authentication-error");
    case Cause::ConnectionError: return QStringLiteral("connection-error");
    case Cause::MediaError: return QStringLiteral("media-error");
    case Cause::Other: return QStringLiteral("other");
    }
    return QString();
}
