#pragma once

#include "domain/models/message_thread.h"
#include "ui/message/message_channel_icon.h"

#include <QList>
#include <QString>

#include <optional>

// The channels a conversation's next message may go out on, and the one
// chosen when the user has picked none.
class ConversationChannels {
public:
    struct Option {
        QString key;
        QString label;
        MessageChannelIcon::Kind icon = MessageChannelIcon::Kind::sms;
        // Named after the thread's last channel or provider: its channels
        // offered no option.
        bool fallback = false;
        bool operator==(const Option&) const = default;
    };

    // The name of a channel as the user knows it ("WhatsApp" for
    // "whatsapp"); a key of no known channel as it is.
    static QString label(const QString& key);

    // Without a thread: SMS alone. With one: one option per known entry of
    // its channels, in their order (WhatsApp only when the conversation was
    // not started from a number), then Live Chat when the thread's providers
    // offer it. When that gives nothing: one option named after the thread's
    // last channel, else its last provider, else "unknown".
    static QList<Option> options(const std::optional<MessageThread>& thread, bool startNew);

    // The channel of the next message while the user has chosen none: SMS
    // without a thread; the thread's last channel ("sms" and "bandwidth" are
    // SMS; Facebook, Instagram, WhatsApp; anything else the first option);
    // Live Chat when the thread has no last channel and its last provider is
    // live chat; the single fallback option's key; else none.
    static QString defaultKey(const std::optional<MessageThread>& thread, const QList<Option>& options);

    // The option shown for `key`: its own, else the first.
    static Option shown(const QList<Option>& options, const QString& key);
};
