#pragma once

#include "domain/models/media.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One message of a conversation.
struct Message {
    std::optional<QString> id;
    // "outbound" for messages the user sent; other values as the service
    // gives them.
    std::optional<QString> direction;
    std::optional<QString> provider;
    std::optional<QString> status;
    std::optional<QString> messageText;
    std::optional<QString> username;
    // Local time.
    QDateTime clientDate;
    // The creation date as the service wrote it: the cursor of the page of
    // older messages.
    std::optional<QString> createdAt;
    bool scheduled = false;
    std::optional<QString> mPermalinkUrl;
    std::optional<QList<Media>> medias;
    std::optional<QString> channel;
    // The message this one answers.
    std::shared_ptr<const Message> messageReply;

    bool operator==(const Message& other) const
    {
        const bool sameReply = messageReply == other.messageReply
                            || (messageReply && other.messageReply && *messageReply == *other.messageReply);
        return sameReply && id == other.id && direction == other.direction && provider == other.provider
            && status == other.status && messageText == other.messageText && username == other.username
            && clientDate == other.clientDate && createdAt == other.createdAt && scheduled == other.scheduled
            && mPermalinkUrl == other.mPermalinkUrl && medias == other.medias && channel == other.channel;
    }
};
