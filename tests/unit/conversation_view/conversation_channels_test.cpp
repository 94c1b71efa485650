/*
 * Checks how ConversationChannels turns a message thread into a list of channel options and picks
 * the one to preselect. A table of threads goes through options(), and the list that comes back is
 * handed to defaultKey(), so the default is judged against the options really offered. One wider
 * thread then checks the labels, the fallback of shown() and an icon.
 */
#include "ui/message/conversation/conversation_channels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A lastChannel of std::nullopt leaves lastMessageChannel without a value, which is a different
// input from a channel with an empty name.
MessageThread channelThread(QStringList channels, QStringList providers, std::optional<QString> lastChannel,
                            std::optional<QString> lastProvider = std::nullopt)
{
    MessageThread t;
    t.id = QStringLiteral("cv-1");
    t.channels = std::move(channels);
    t.availableProviders = std::move(providers);
    t.lastMessageChannel = std::move(lastChannel);
    t.lastMessageProvider = std::move(lastProvider);
    return t;
}

// Keeps the order of the options, so a comparison with a key list checks the order as well as the
// content.
QStringList keysOf(const QList<ConversationChannels::Option>& options)
{
    QStringList keys;
    for (const auto& o : options) keys << o.key;
    return keys;
}

TEST(ConversationChannelsTest, OptionsAndTheDefaultChannel)
{
    struct Case {
        const char* what;
        std::optional<MessageThread> thread;
        bool startNew;
        QStringList keys;
        // An empty key means that no option is preselected, although options exist.
        QString defaultKey;
    };
    const std::vector<Case> cases = {
        {"no thread: sms alone", std::nullopt, true, {"sms"}, "sms"},
        {"sms and whatsapp from the list", channelThread({"sms", "whatsapp"}, {"bandwidth", "whatsapp"}, "whatsapp"),
         false, {"sms", "whatsapp"}, "whatsapp"},
        {"whatsapp is not offered to a new conversation",
         channelThread({"sms", "whatsapp"}, {"bandwidth", "whatsapp"}, "sms"), true, {"sms"}, "sms"},
        {"instagram last: instagram", channelThread({"sms", "instagram"}, {}, "instagram"), false,
         {"sms", "instagram"}, "instagram"},
        {"the provider bandwidth is sms", channelThread({"whatsapp", "sms"}, {}, "bandwidth"), false,
         {"whatsapp", "sms"}, "sms"},
        {"facebook_messenger is facebook", channelThread({"sms", "facebook"}, {}, "facebook_messenger"), false,
         {"sms", "facebook"}, "facebook"},
        {"an unknown last channel: the first option", channelThread({"google_review", "sms"}, {}, "telegram"), false,
         {"google_review", "sms"}, "google_review"},
        {"live chat offered by the providers", channelThread({"sms"}, {"bandwidth", "livechat"}, std::nullopt,
                                                             "livechat_widget"),
         false, {"sms", "livechat"}, "livechat"},
        {"no last channel, no live chat: none chosen", channelThread({"sms", "whatsapp"}, {}, std::nullopt, "bandwidth"),
         false, {"sms", "whatsapp"}, ""},
        {"unknown channels: one option named after the last channel", channelThread({"telegram"}, {}, " telegram "),
         false, {"telegram"}, "telegram"},
        {"unknown channels without a last channel: the provider", channelThread({}, {}, std::nullopt, "viber"), false,
         {"viber"}, "viber"},
        {"nothing known at all", channelThread({}, {}, std::nullopt), false, {"unknown"}, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto options = ConversationChannels::options(c.thread, c.startNew);
        EXPECT_EQ(keysOf(options), c.keys);
        EXPECT_EQ(ConversationChannels::defaultKey(c.thread, options), c.defaultKey);
    }
    // The thread lists "x", which gets no option because known channels stand beside it, and
    // "livechat" comes from the providers and lands last. Five known channels and one provider
    // give the six labels below.
    const auto labels = ConversationChannels::options(
        channelThread({"sms", "facebook", "instagram", "whatsapp", "google_review", "x"}, {"livechat"}, "sms"), false);
    QStringList shown;
    for (const auto& o : labels) shown << o.label;
    EXPECT_EQ(shown, (QStringList{"SMS", "Facebook Messenger", "Instagram", "WhatsApp", "Google Review", "Live Chat"}));
    // No option has the key "none", so shown() falls back to the first one, sms.
    EXPECT_EQ(ConversationChannels::shown(labels, QStringLiteral("none")).key, QStringLiteral("sms"));
    EXPECT_EQ(ConversationChannels::shown(labels, QStringLiteral("whatsapp")).icon, MessageChannelIcon::Kind::whatsapp);
}

}  // namespace
