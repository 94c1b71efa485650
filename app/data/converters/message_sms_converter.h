#pragma once

#include "domain/models/media.h"
#include "domain/models/message.h"
#include "domain/models/message_template_model.h"
#include "domain/models/message_thread.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// JSON forms of conversations, messages, attachments and templates. The
// conversation reads answer none for an object they cannot read (callers
// leave it out); the other reads raise TypeError for a member of the wrong
// type or a date-time that does not parse.
class MessageSmsConverter {
public:
    // The service's form of a conversation (list entries, real-time events).
    // "lastMessageDate" is moved to local time; a "pinedAt" or
    // "lastMessageDate" that is not a date-time is no date.
    static std::optional<MessageThread> messageThreadFromJson(const QJsonObject& json);
    // The cache form: as the service's, but "lastMessageDate" keeps the time
    // as written.
    static std::optional<MessageThread> messageThreadFromLocalJson(const QJsonObject& json);
    // The cache form: every member of the service's form (isPinned and
    // markedUnread are not written); dates as ISO-8601 text or null.
    static QJsonObject messageThreadToJson(const MessageThread& thread);

    // The service's form of a message, also the form of the cached messages.
    // Without "clientDate" the message is dated now.
    static Message messageFromJson(const QJsonObject& json);
    static Media mediaFromJson(const QJsonObject& json);
    static MessageTemplateModel messageTemplateModelFromJson(const QJsonObject& json);

    // The date of a conversation-list cursor: the local time as
    // "2024-03-05 10:04:05.123", followed by the microseconds when they are
    // not zero ("2024-03-05 10:04:05.123456"); no zone.
    static QString cursorDateText(const QDateTime& date, int microseconds = 0);
    // The microseconds within the millisecond (0 to 999) that the fraction of
    // seconds of an ISO-8601 text names; 0 when it names none.
    static int subMillisecondMicroseconds(const QString& isoText);
};
