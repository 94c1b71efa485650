#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One conversation of the conversation list.
struct MessageThread {
    std::optional<QString> id;
    // When it was pinned, in the zone the service wrote it in.
    std::optional<QDateTime> pinedAt;
    bool hasInbound = false;
    int totalUnread = 0;
    std::optional<QString> lastMessageDirection;
    std::optional<QString> lastMessageText;
    // Local time.
    std::optional<QDateTime> lastMessageDate;
    // The microseconds within the millisecond of lastMessageDate (0 to 999),
    // which QDateTime does not hold: the next page's cursor must name the
    // date exactly as the service wrote it.
    int lastMessageDateMicroseconds = 0;
    std::optional<QString> lastMessageProvider;
    std::optional<QString> lastMessageUserName;
    std::optional<QString> lastMessagesStatus;
    std::optional<QString> lastMessagesUuid;
    std::optional<QString> profilePhoto;
    std::optional<QString> reviewRating;
    std::optional<QString> localName;
    std::optional<QString> localPhoneNumber;
    std::optional<QString> externalName;
    std::optional<QString> externalPhoneNumber;
    QStringList availableProviders;
    QStringList channels;
    // Set from pinedAt when read; toggled in memory by the repository.
    bool isPinned = false;
    std::optional<QString> lastMessageChannel;
    // Marked unread in memory by the repository; never stored.
    bool markedUnread = false;

    // A copy of `other` with markedUnread cleared.
    static MessageThread clone(const MessageThread& other)
    {
        MessageThread copy = other;
        copy.markedUnread = false;
        return copy;
    }

    bool operator==(const MessageThread&) const = default;
};
