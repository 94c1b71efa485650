#pragma once

#include "domain/models/message.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

// One row of an open conversation: the message with its place in the runs
// of the list. Built afresh each time the list is published.
struct MessageItem {
    Message message;
    // Its direction differs from that of the next older message, or it
    // shows a day header: the bubble has its tail and more space above it.
    bool startsGroup = false;
    // Its calendar day differs from that of the next older message (the
    // oldest loaded message is compared with today).
    bool showDateHeader = false;
    // Why the user's own message could not be sent (its status "failed");
    // empty otherwise.
    QString sendError;

    // The user's own message ("outbound"). A message without a direction is
    // an inbound one.
    bool isSender() const { return message.direction == QStringLiteral("outbound"); }
    // The label of its day header in the language of `context`, as at
    // `now`: the word for today, else the day with its month's name
    // (desktopDayLabel). A message without a date counts as one of today.
    QString dateLabel(const QWidget* context, const QDateTime& now = QDateTime::currentDateTime()) const;

    bool operator==(const MessageItem&) const = default;

    // The rows of `messages` (newest first), in the same order. `now` is the
    // current local date and time. A message without a direction counts as
    // inbound; one without a date as one of today.
    static QList<MessageItem> build(const QList<Message>& messages, const QDateTime& now);
};
