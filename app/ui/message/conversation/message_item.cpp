#include "ui/message/conversation/message_item.h"

#include "res/strings/custom_localizations_delegate.h"
#include "utils/calendar.h"

#include <algorithm>

QList<MessageItem> MessageItem::build(const QList<Message>& messages, const QDateTime& now)
{
    QList<MessageItem> items;
    items.reserve(messages.size());
    QString previousDirection;
    QDateTime previousDate = now;
    // From the oldest to the newest.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const Message& message = messages.at(i);
        // Without a direction it is an inbound message.
        const QString direction = message.direction.value_or(QStringLiteral("inbound"));
        const QDateTime date = message.clientDate.isValid() ? message.clientDate : now;
        MessageItem item;
        item.message = message;
        item.showDateHeader = Calendar::compare(date, previousDate) != 0;
        item.dateLabel = Calendar::compare(date, now) == 0 ? CustomLocalizationsDelegate::stringsBase->today()
                                                           : Calendar::showInFormat(QStringLiteral("MMM dd, yyyy"), date);
        item.startsGroup = direction != previousDirection || item.showDateHeader;
        previousDirection = direction;
        previousDate = date;
        items.append(std::move(item));
    }
    std::reverse(items.begin(), items.end());
    return items;
}
