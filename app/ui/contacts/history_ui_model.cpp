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

HistoryRowText HistoryRowText::of(const HistoryModel& entry)
{
    HistoryRowText line;
    if (entry.kind() == HistoryModel::Kind::call) {
        const auto& call = static_cast<const HistoryCallModel&>(entry);
        QString extension;
        if (call.extension) extension = *call.extension + QStringLiteral(" - ");
        extension += call.extensionEffectiveCallerIdName.value_or(QString());
        line.icon = Icon::callDirection;
        line.direction = call.callMissed ? QStringLiteral("missedCall") : call.callDirection;
        line.title = call.destinationDescription.value_or(extension);
        const QString duration = Calendar::secondsToDurationString(call.callDuration);
        line.subtitle = (!extension.isEmpty() && extension != line.title)
                            ? extension + QStringLiteral(" · ") + duration
                            : duration;
    } else if (entry.kind() == HistoryModel::Kind::message) {
        const auto& message = static_cast<const HistoryMessageModel&>(entry);
        line.icon = Icon::message;
        line.title = message.destinationDescription.value_or(QString());
        line.subtitle = message.destinationNumber ? AppUtils::showPhoneNumberInFormat(*message.destinationNumber)
                                                  : QString();
        if (message.messageStatusId == QStringLiteral("3"))
            line.extraLabel = CustomLocalizationsDelegate::stringsBase->notDelivery();
    }
    return line;
}
