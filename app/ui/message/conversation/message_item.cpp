/*
 * Works out where each message stands in the runs of one day and one direction, and words the
 * label of its day header.
 */
#include "ui/message/conversation/message_item.h"

#include "ui/base/desktop/desktop_format.h"
#include "utils/calendar.h"

#include <QTimeZone>

#include <algorithm>

QList<MessageItem> MessageItem::build(const QList<Message>& messages, const QDateTime& now)
{
    QList<MessageItem> items;
    items.reserve(messages.size());
    // Empty at first, so the oldest message, inbound or outbound, starts a group.
    QString previousDirection;
    QDateTime previousDate = now;
    // From the oldest to the newest.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const Message& message = messages.at(i);
        // Without a direction it is an inbound message.
        const QString direction = message.direction.value_or(QStringLiteral("inbound"));
        const QDateTime date = message.clientDate.isValid() ? message.clientDate : now;
        // sendError is left empty here.
        MessageItem item;
        item.message = message;
        // The day is settled first because a new day also starts a group: two inbound messages at
        // 23:59 and 00:01 do not share one.
        item.showDateHeader = Calendar::compare(date, previousDate) != 0;
        item.startsGroup = direction != previousDirection || item.showDateHeader;
        previousDirection = direction;
        previousDate = date;
        items.append(std::move(item));
    }
    // Rows were appended oldest first, as each needs its older neighbour; this restores the order
    // of the input.
    std::reverse(items.begin(), items.end());
    return items;
}

QString MessageItem::dateLabel(const QWidget* context, const QDateTime& now) const
{
    const QDateTime day = message.clientDate.isValid() ? message.clientDate : now;
    return desktopDayLabel(day, now, desktopLanguageOf(context), QTimeZone::systemTimeZone());
}
