#include "ui/call_history/call_history_rows.h"

#include "ui/base/desktop/desktop_format.h"
#include "ui/call_history/call_bloc.h"
#include "ui/call_history/call_history_view_parts.h"
#include "ui/call_history/call_row_name.h"
#include "ui/call_history/voice_mail_bloc.h"

namespace CallHistoryRows {

namespace {

std::optional<QString> contactName(const std::optional<QuorvixContact>& contact)
{
    return contact ? std::optional<QString>(contact->displayName()) : std::nullopt;
}

}  // namespace

QString name(const CallItem& item)
{
    return callRowName(contactName(item.call.contact), item.call.callerIdName, CallBloC::getPhoneNumber(item));
}

QString name(const VoiceMailItem& item)
{
    return callRowName(contactName(item.voiceMail.contact), item.voiceMail.callerIdName,
                       VoiceMailBloC::getPhoneNumber(item));
}

CallRowFacts facts(const CallItem& item)
{
    CallRowFacts f;
    f.blocked = item.call.callBlock.has_value();
    f.hasContact = item.call.contact.has_value();
    f.hasRecording = item.call.recordPath.has_value() && !item.call.recordPath->isEmpty();
    return f;
}

CallRowFacts facts(const VoiceMailItem& item)
{
    CallRowFacts f;
    f.blocked = item.voiceMail.callBlock.has_value();
    f.hasContact = item.voiceMail.contact.has_value();
    f.voicemail = true;
    return f;
}

CallHistoryRow row(const CallItem& item, const AccessManager& access, const QWidget* context)
{
    CallHistoryRow out;
    const Call& call = item.call;
    out.direction = call.missedCall ? QStringLiteral("missedCall") : call.direction;
    out.missed = call.missedCall;
    out.name = name(item);
    out.secondLine = CallHistoryViewParts::secondLine(CallBloC::getPhoneNumber(item), call.duration);
    if (call.startStamp) out.time = desktopRelativeDate(context, *call.startStamp);
    out.buttons = callRowButtons(facts(item), access);
    return out;
}

CallHistoryRow row(const VoiceMailItem& item, const AccessManager& access, const QWidget* context)
{
    CallHistoryRow out;
    const VoiceMailModel& mail = item.voiceMail;
    out.voicemail = true;
    out.name = name(item);
    out.secondLine = CallHistoryViewParts::secondLine(VoiceMailBloC::getPhoneNumber(item), mail.messageLength);
    if (mail.createdEpoch) out.time = desktopRelativeDate(context, *mail.createdEpoch);
    out.buttons = callRowButtons(facts(item), access);
    return out;
}

}  // namespace CallHistoryRows
