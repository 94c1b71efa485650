#pragma once

#include <QString>

// The filters of the conversation list; the values' order is their index.
// The first three never reach the service as a channel: unread is asked for
// as a status and pinned is applied to the loaded list. The others are
// channels, sent by their value name.
enum class MessageFilterType {
    all = 0,
    unread = 1,
    pinned = 2,
    sms = 3,
    whatsapp = 4,
    instagram = 5,
    facebook_messenger = 6,
    google_review = 7,
};

// The value's name, e.g. "facebook_messenger".
QString messageFilterTypeName(MessageFilterType type);
// "MessageFilterType." and the value's name.
QString toString(MessageFilterType type);
// True for the channel filters (sms and after).
inline bool isChannelFilter(MessageFilterType type)
{
    return static_cast<int>(type) >= static_cast<int>(MessageFilterType::sms);
}
