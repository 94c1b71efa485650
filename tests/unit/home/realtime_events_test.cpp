// Real-time message events: which events raise a desktop notification, with
// which title, body and key, and how the unread count follows them.
#include "home_fakes.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/wait.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

RealTimeEvent event(const QString& data)
{
    RealTimeEvent e;
    e.data = data;
    return e;
}

RealTimeEvent threadEvent(const QJsonObject& eventData)
{
    return event(json({{"eventName", "conversation.updated"}, {"eventData", eventData}}));
}

MessageThread thread(const QString& number, std::optional<QString> name)
{
    MessageThread t;
    t.id = QStringLiteral("c-") + number;
    t.externalPhoneNumber = number;
    t.externalName = std::move(name);
    return t;
}

class RealTimeEventsTest : public ::testing::Test {
protected:
    void SetUp() override { bloc = services.makeBloc(); }
    void TearDown() override { bloc->dispose(); }

    // Handles `e` and answers whether it was read (once the count it may
    // read again has answered).
    std::optional<bool> handle(const RealTimeEvent& e)
    {
        auto handled = std::make_shared<std::optional<bool>>();
        bloc->eventReceivedFromRealTime(e, [handled](bool v) { *handled = v; });
        waitUntil([&] { return handled->has_value(); });
        return *handled;
    }

    HomeServices services;
    std::shared_ptr<HomeBloC> bloc;
};

} // namespace

// Conversation (thread) events: inbound ones notify; the title joins the
// name (or the number in display form, or "New message") and the channel
// label; the key is the id, else the number, else the name.
TEST_F(RealTimeEventsTest, ThreadEventsNotifyWithTitleBodyAndKey)
{
    struct Case {
        const char* name;
        QJsonObject data;
        bool notifies;
        QString title;
        QString body;
        QString key;
    };
    const Case cases[] = {
        {"outbound", {{"lastMessageDirection", "outbound"}, {"id", "c1"}, {"externalName", "Ann Lee"}}, false, {}, {}, {}},
        {"name and channel",
         {{"lastMessageDirection", "inbound"}, {"id", "c1"}, {"externalName", "Ann Lee"},
          {"lastMessageChannel", "whatsapp"}, {"lastMessageText", "Hi"}},
         true, "Ann Lee · WhatsApp", "Hi", "c1"},
        {"blank name: the number in display form",
         {{"lastMessageDirection", "inbound"}, {"id", "c2"}, {"externalName", "  "},
          {"externalPhoneNumber", "3055550142"}, {"lastMessageChannel", "sms"}},
         true, "(305) 555-0142 · SMS", "", "c2"},
        {"nothing known",
         {{"lastMessageDirection", "inbound"}}, true, "New message", "", "New message"},
        {"unknown channel: the name alone",
         {{"lastMessageDirection", "inbound"}, {"externalName", "Bo"}, {"externalPhoneNumber", "+44 20 7946 0958"},
          {"lastMessageChannel", "telegram"}},
         true, "Bo", "", "+44 20 7946 0958"},
        {"every channel label: instagram", {{"lastMessageDirection", "inbound"}, {"externalName", "A"}, {"lastMessageChannel", "instagram"}}, true, "A · Instagram", "", "A"},
        {"facebook", {{"lastMessageDirection", "inbound"}, {"externalName", "A"}, {"lastMessageChannel", "facebook"}}, true, "A · Messenger", "", "A"},
        {"google_review", {{"lastMessageDirection", "inbound"}, {"externalName", "A"}, {"lastMessageChannel", "google_review"}}, true, "A · Google", "", "A"},
        {"livechat", {{"lastMessageDirection", "inbound"}, {"externalName", "A"}, {"lastMessageChannel", "livechat"}}, true, "A · Live chat", "", "A"},
        {"case matters", {{"lastMessageDirection", "inbound"}, {"externalName", "A"}, {"lastMessageChannel", "SMS"}}, true, "A", "", "A"},
        {"not a readable conversation", {{"lastMessageDirection", "inbound"}, {"channels", "sms"}}, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.notices.clear();
        services.messages->unread = 4;
        const int reads = services.messages->countReads;
        EXPECT_EQ(handle(threadEvent(c.data)), true);
        EXPECT_EQ(services.messages->countReads, reads + 1) << "the unread count is read again";
        EXPECT_EQ(bloc->unreadCount(), 4);
        ASSERT_EQ(services.notices.size(), c.notifies ? 1 : 0);
        if (!c.notifies) continue;
        const ShownMessage& n = services.notices.first();
        EXPECT_EQ(n.title, c.title);
        EXPECT_EQ(n.body, c.body);
        EXPECT_EQ(n.key, c.key);
        ASSERT_EQ(n.payload.metaType(), QMetaType::fromType<MessageThread>());
        EXPECT_EQ(n.payload.value<MessageThread>().externalName, c.data.value("externalName").isString()
                                                                      ? std::optional<QString>(c.data.value("externalName").toString())
                                                                      : std::nullopt);
    }
}

// Message (SMS) events: an inbound one notifies under the name of the held
// conversation with the same last ten digits, else the number in display
// form; key and payload are the sender as written.
TEST_F(RealTimeEventsTest, MessageEventsNotifyUnderTheHeldConversationsName)
{
    const auto sms = [](const QString& from, const QString& direction = QStringLiteral("inbound")) {
        return event(json({{"messageDirection", direction}, {"messageFrom", from}, {"messageTo", "+13055550100"},
                           {"messageUuid", "m1"}, {"messageDate", "2024-03-05T10:04:05Z"}, {"textSlice", "On my way"}}));
    };
    struct Case {
        const char* name;
        QList<MessageThread> held;
        QString from;
        QString direction;
        int notices;
        QString title;
    };
    const Case cases[] = {
        {"matched", {thread("5550000000", "Zed"), thread("13055550142", "Ann Lee")}, "+1 (305) 555-0142", "inbound", 1, "Ann Lee"},
        {"list not loaded", {}, "+1 (305) 555-0142", "inbound", 1, "(305) 555-0142"},
        {"matched without a name", {thread("3055550142", std::nullopt)}, "3055550142", "inbound", 1, "(305) 555-0142"},
        {"no digits", {thread("", "Nobody")}, "abc", "inbound", 1, "abc"},
        {"outbound", {thread("3055550142", "Ann Lee")}, "3055550142", "outbound", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.notices.clear();
        services.messages->held = c.held;
        EXPECT_EQ(handle(sms(c.from, c.direction)), true);
        ASSERT_EQ(services.notices.size(), c.notices);
        if (!c.notices) continue;
        const ShownMessage& n = services.notices.first();
        EXPECT_EQ(n.title, c.title);
        EXPECT_EQ(n.key, c.from);
        EXPECT_EQ(n.payload, QVariant(c.from));
        EXPECT_EQ(n.body, QStringLiteral("On my way"));
    }
}

// What a message event must hold to be handled; one that is not handled
// notifies nothing.
TEST_F(RealTimeEventsTest, UnreadableEventsAreNotHandled)
{
    struct Case {
        const char* name;
        QString data;
        bool handled;
        int notices;
    };
    const QJsonObject base{{"messageDirection", "inbound"}, {"messageFrom", "3055550142"}, {"messageTo", "3055550100"},
                           {"messageUuid", "m1"}};
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject o = base;
        if (value.isUndefined()) o.remove(QLatin1String(key));
        else o.insert(QLatin1String(key), value);
        return json(o);
    };
    const Case cases[] = {
        {"not JSON", "hello", false, 0},
        {"not an object", "[1,2]", false, 0},
        {"no date: now", json(base), true, 1},
        {"date yesterday", with("messageDate", "yesterday"), false, 0},
        {"no direction", with("messageDirection", QJsonValue::Undefined), false, 0},
        {"no uuid", with("messageUuid", QJsonValue::Undefined), false, 0},
        {"sender not a text", with("messageFrom", 42), false, 0},
        {"recipient missing", with("messageTo", QJsonValue::Undefined), false, 0},
        {"text not a text", with("textSlice", 7), false, 0},
        {"empty object", "{}", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.notices.clear();
        EXPECT_EQ(handle(event(c.data)), c.handled);
        EXPECT_EQ(services.notices.size(), c.notices);
    }
}

// The repository answers which conversations a message event changed; only
// then is the count read again.
TEST_F(RealTimeEventsTest, AMessageEventRereadsTheCountOnlyWhenConversationsChanged)
{
    const RealTimeEvent e = event(json({{"messageDirection", "outbound"}, {"messageFrom", "3055550100"},
                                        {"messageTo", "3055550142"}, {"messageUuid", "m2"}, {"textSlice", "ok"}}));
    services.messages->unread = 3;
    EXPECT_EQ(handle(e), true);
    EXPECT_EQ(services.messages->countReads, 0);
    EXPECT_EQ(services.messages->events.size(), 1);
    services.messages->changedByEvent = {thread("3055550142", "Ann Lee")};
    EXPECT_EQ(handle(e), true);
    EXPECT_EQ(services.messages->countReads, 1);
    EXPECT_EQ(bloc->unreadCount(), 3);
}

// The subscription publishes the count after every event, also one that
// could not be read (at once: it reads no count).
TEST_F(RealTimeEventsTest, TheSubscriptionPublishesTheCountAfterEachEvent)
{
    QList<int> published;
    Subscription sub = services.globalStatus->unreadMessageStream().listen([&](const int& v) { published << v; });
    bloc->initRTSubscriptions();
    ASSERT_TRUE(waitUntil([&] { return services.mercure->global.hasValue() || services.mercure->subscribeTopicsCalls == 1; }));
    settle();
    services.messages->unread = 2;
    services.mercure->deliver(threadEvent({{"lastMessageDirection", "inbound"}, {"id", "c1"}}));
    services.mercure->deliver(event(QStringLiteral("hello")));
    ASSERT_TRUE(waitUntil([&] { return published.size() == 3; }));
    EXPECT_EQ(published, QList<int>({0, 0, 2}));

    bloc->dispose();
    services.mercure->deliver(threadEvent({{"lastMessageDirection", "inbound"}, {"id", "c1"}}));
    settle();
    EXPECT_EQ(published.size(), 3) << "nothing after dispose";
}

// A burst of events (a replay after the subscription was opened again) reads
// the count once; events that arrive while that read runs share one more
// read, whose answer is the count published last.
TEST_F(RealTimeEventsTest, ABurstOfEventsReadsTheCountOnce)
{
    QList<int> published;
    Subscription sub = services.globalStatus->unreadMessageStream().listen([&](const int& v) { published << v; });
    bloc->initRTSubscriptions();
    ASSERT_TRUE(waitUntil([&] { return services.mercure->subscribeTopicsCalls == 1; }));
    settle();
    published.clear();
    services.messages->holdCount = true;
    const QJsonObject changed = {{"messageDirection", "inbound"}, {"messageFrom", "3055550142"},
                                 {"messageTo", "3055550100"}, {"messageUuid", "m1"}};
    services.messages->changedByEvent = {thread("3055550142", "Ann Lee")};
    for (int i = 0; i < 20; ++i) services.mercure->deliver(threadEvent({{"lastMessageDirection", "outbound"}}));
    services.mercure->deliver(event(json(changed)));
    ASSERT_TRUE(waitUntil([&] { return services.messages->heldCounts.size() == 1; }));
    settle();
    EXPECT_EQ(services.messages->countReads, 1) << "one read for the burst";

    services.mercure->deliver(threadEvent({{"lastMessageDirection", "outbound"}}));
    services.mercure->deliver(threadEvent({{"lastMessageDirection", "outbound"}}));
    bloc->checkExistUnreadMessagesInThread();
    settle();
    EXPECT_EQ(services.messages->countReads, 1) << "later events wait for the running read";
    services.messages->answerHeldCount(0, 9);
    EXPECT_EQ(published, QList<int>(21, 9));
    ASSERT_TRUE(waitUntil([&] { return services.messages->heldCounts.size() == 1; }));
    settle();
    EXPECT_EQ(services.messages->countReads, 2) << "one more read for those";
    services.messages->answerHeldCount(0, 5);
    EXPECT_EQ(published.mid(21), QList<int>(3, 5));
    EXPECT_EQ(bloc->unreadCount(), 5);
}

// A conversation read wherever it is open (its newest messages fetched)
// reads the count again and publishes it; a message sent does not.
TEST_F(RealTimeEventsTest, AConversationReadRereadsTheCount)
{
    bloc->initRTSubscriptions();
    ASSERT_TRUE(waitUntil([&] { return services.mercure->subscribeTopicsCalls == 1; }));
    settle();
    const int before = services.messages->countReads;
    services.messages->unread = 7;
    services.messages->changes.add({ConversationChange::Kind::sent, QStringLiteral("c1")});
    settle();
    EXPECT_EQ(services.messages->countReads, before);
    services.messages->changes.add({ConversationChange::Kind::read, QStringLiteral("c1")});
    ASSERT_TRUE(waitUntil([&] { return services.globalStatus->unreadMessageStream().value() == 7; }));
    EXPECT_EQ(services.messages->countReads, before + 1);

    bloc->dispose();
    services.messages->changes.add({ConversationChange::Kind::read, QStringLiteral("c1")});
    settle();
    EXPECT_EQ(services.messages->countReads, before + 1) << "nothing after dispose";
}

// checkExistUnreadMessagesInThread reads the count and publishes it; a
// negative count is published as 0 by the bus.
TEST_F(RealTimeEventsTest, CheckingUnreadPublishesTheServicesCount)
{
    services.messages->unread = 12;
    bloc->checkExistUnreadMessagesInThread();
    EXPECT_TRUE(waitUntil([&] { return services.globalStatus->unreadMessageStream().value() == 12; }));
    services.messages->unread = -1;
    bloc->checkExistUnreadMessagesInThread();
    EXPECT_TRUE(waitUntil([&] { return services.messages->countReads == 2; }));
    EXPECT_EQ(services.globalStatus->unreadMessageStream().value(), 0);
}

TEST(HomeBlocHelpers, Last10KeepsTheLastTenDigits)
{
    EXPECT_EQ(HomeBloC::last10(QStringLiteral("+1 (305) 555-0142")), QStringLiteral("3055550142"));
    EXPECT_EQ(HomeBloC::last10(QStringLiteral("13055550142")), QStringLiteral("3055550142"));
    EXPECT_EQ(HomeBloC::last10(QStringLiteral("555-0142")), QStringLiteral("5550142"));
    EXPECT_EQ(HomeBloC::last10(QStringLiteral("abc")), QString());
    EXPECT_EQ(HomeBloC::last10(QStringLiteral("٣٠٥")), QString()) << "only the decimal digits 0 to 9";
}
