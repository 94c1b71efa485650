#include "ui/contacts/history_ui_model.h"

#include "domain/models/history_call_model.h"
#include "domain/models/history_message_model.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/app_utils.h"
#include "utils/calendar.h"

void HistoryUIModel::select(QList<HistoryUIModel>& rows, int index)
{
    for (HistoryUIModel& row : rows) {
        if (row.index != index) row.expanded = false;
    }
    if (index >= 0 && index < rows.size()) rows[index].expanded = !rows[index].expanded;
}

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// A text the service gave, or none when it gave none or only blanks.
std::optional<QString> given(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text->trimmed();
}

// What a call is, for a call that names nobody.
QString callKind(const HistoryCallModel& call)
{
    if (call.callMissed) return S().missedCall();
    if (call.callDirection == QLatin1String("inbound")) return S().historyIncomingCall();
    if (call.callDirection == QLatin1String("outbound")) return S().historyOutgoingCall();
    return S().historyCall();
}

}  // namespace

HistoryRowText HistoryRowText::of(const HistoryModel& entry)
{
    HistoryRowText line;
    if (entry.kind() == HistoryModel::Kind::call) {
        const auto& call = static_cast<const HistoryCallModel&>(entry);
        // The extension and its caller-id name, joined only when both are
        // there ("1001 - Dana Demo", "1001", "Dana Demo").
        QStringList parts;
        if (const auto number = given(call.extension)) parts << *number;
        if (const auto name = given(call.extensionEffectiveCallerIdName)) parts << *name;
        const QString extension = parts.join(QStringLiteral(" - "));
        line.icon = Icon::callDirection;
        line.direction = call.callMissed ? QStringLiteral("missedCall") : call.callDirection;
        if (const auto description = given(call.destinationDescription)) line.title = *description;
        else if (!extension.isEmpty()) line.title = extension;
        else if (const auto number = given(call.destinationNumber)) line.title = AppUtils::showPhoneNumberInFormat(*number);
        else line.title = callKind(call);
        const QString duration = Calendar::secondsToDurationString(call.callDuration);
        line.subtitle = (!extension.isEmpty() && extension != line.title)
                            ? extension + QStringLiteral(" · ") + duration
                            : duration;
    } else if (entry.kind() == HistoryModel::Kind::message) {
        const auto& message = static_cast<const HistoryMessageModel&>(entry);
        line.icon = Icon::message;
        const auto number = given(message.destinationNumber);
        line.subtitle = number ? AppUtils::showPhoneNumberInFormat(*number) : QString();
        line.title = given(message.destinationDescription).value_or(S().historyTextMessage());
        if (message.messageStatusId == QStringLiteral("3")) line.extraLabel = S().notDelivery();
    }
    return line;
}
