/*
 * Turns a thread into the list of channels a reply may use and settles which one applies.
 * options() builds the list, defaultKey() reads that list together with the thread to name a key,
 * and shown() turns a key back into an entry to draw. No state is kept here, so callers pass on
 * the list that options() gave for the same thread. options() compares channel names exactly,
 * while defaultKey() searches inside them.
 */
#include "ui/message/conversation/conversation_channels.h"

using Kind = MessageChannelIcon::Kind;

QString ConversationChannels::label(const QString& key)
{
    if (key == QLatin1String("sms")) return QStringLiteral("SMS");
    if (key == QLatin1String("facebook")) return QStringLiteral("Facebook Messenger");
    if (key == QLatin1String("instagram")) return QStringLiteral("Instagram");
    if (key == QLatin1String("whatsapp")) return QStringLiteral("WhatsApp");
    if (key == QLatin1String("google_review")) return QStringLiteral("Google Review");
    if (key == QLatin1String("livechat")) return QStringLiteral("Live Chat");
    return key;
}

QList<ConversationChannels::Option> ConversationChannels::options(const std::optional<MessageThread>& thread,
                                                                  bool startNew)
{
    if (!thread) return {{QStringLiteral("sms"), QStringLiteral("SMS"), Kind::sms}};
    QList<Option> out;
    for (const QString& channel : thread->channels) {
        // An entry that matches no branch is dropped, and one listed twice gives two options. With
        // startNew set, the channels "whatsapp" and "sms" leave SMS alone.
        if (channel == QLatin1String("sms")) out.append({channel, label(channel), Kind::sms});
        else if (channel == QLatin1String("facebook")) out.append({channel, label(channel), Kind::facebook});
        else if (channel == QLatin1String("instagram")) out.append({channel, label(channel), Kind::instagram});
        else if (channel == QLatin1String("whatsapp") && !startNew) out.append({channel, label(channel), Kind::whatsapp});
        else if (channel == QLatin1String("google_review")) out.append({channel, label(channel), Kind::google});
    }
    // Live Chat is read from the providers; a "livechat" entry among the channels matches no
    // branch above.
    if (thread->availableProviders.contains(QStringLiteral("livechat")))
        out.append({QStringLiteral("livechat"), label(QStringLiteral("livechat")), Kind::livechat});
    // A blank name counts as missing, hence the trims. The raw name serves as both key and label.
    if (out.isEmpty()) {
        QString name = thread->lastMessageChannel.value_or(QString()).trimmed();
        if (name.isEmpty()) name = thread->lastMessageProvider.value_or(QString()).trimmed();
        if (name.isEmpty()) name = QStringLiteral("unknown");
        out.append({name, name, MessageChannelIcon::kindFor(name), true});
    }
    return out;
}

QString ConversationChannels::defaultKey(const std::optional<MessageThread>& thread, const QList<Option>& options)
{
    if (options.isEmpty()) return {};
    if (!thread) return options.first().key;
    // A last channel that is present decides here, even when its text is empty: that matches
    // nothing and gives the first option.
    if (thread->lastMessageChannel) {
        const QString last = *thread->lastMessageChannel;
        if (last.contains(QLatin1String("sms")) || last.contains(QLatin1String("bandwidth"))) return QStringLiteral("sms");
        if (last.contains(QLatin1String("facebook"))) return QStringLiteral("facebook");
        if (last.contains(QLatin1String("instagram"))) return QStringLiteral("instagram");
        if (last.contains(QLatin1String("whatsapp"))) return QStringLiteral("whatsapp");
        return options.first().key;
    }
    if (thread->lastMessageProvider.value_or(QString()).contains(QLatin1String("livechat")))
        return QStringLiteral("livechat");
    // The fallback option (a thread whose channels offer none).
    if (options.first().fallback) return options.first().key;
    return {};
}

ConversationChannels::Option ConversationChannels::shown(const QList<Option>& options, const QString& key)
{
    for (const Option& option : options)
        if (option.key == key) return option;
    // With no options at all, the answer is a default Option, with an empty key and the SMS icon.
    return options.isEmpty() ? Option{} : options.first();
}
