#include "messages_fixture.h"

#include "data/converters/json_fields.h"
#include "data/converters/message_sms_converter.h"
#include "hub_subscriber.h"

namespace {

// The unread badge's road: a customer's message reaches the service, the
// hub pushes the conversation, and the count asked for after the event is
// published on the status bus, as the home shell does.
class UnreadRealtimeTest : public MessagesServiceFixture {
protected:
    void TearDown() override
    {
        counting.cancel();
        hub.manager.reset();
        MessagesServiceFixture::TearDown();
    }

    void countAfterEachEvent()
    {
        counting = manager->eventGlobalStream().listen([this](const RealTimeEvent& event) {
            events.push_back(event);
            repo->getCountUnreadThread([this](int count) {
                status->setUnreadMessageCount(count);
                ++counted;
            });
        });
    }

    HubSubscriber hub;
    MercureRTManagerImpl* manager = nullptr;
    std::vector<RealTimeEvent> events;
    // The counts answered after events.
    size_t counted = 0;
    Subscription counting;
};

TEST_F(UnreadRealtimeTest, TheUnreadCountFollowsAMessageThatArrives)
{
    const LoginModel login = signInIsolated();
    ASSERT_TRUE(login.realTimeConfiguration);
    manager = &hub.build(*login.realTimeConfiguration, tls, logger);

    // At start: the count of the fixture.
    repo->getCountUnreadThread([this](int count) { status->setUnreadMessageCount(count); });
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 8; }));

    countAfterEachEvent();
    manager->subscribeTopics();
    // Live once an event published now reaches this subscription (other
    // tests may subscribe to the same topic).
    const QString topic = login.realTimeConfiguration->topics.value(0);
    ASSERT_TRUE(waitUntil([&] {
        controlCall("POST", ApiRoute("/_test/publish"),
                    {{QStringLiteral("topic"), topic}, {QStringLiteral("data"), QStringLiteral("{\"probe\": true}")}});
        return waitUntil([&] { return !events.empty(); }, 300);
    }));
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 8; }));

    // A message in a conversation that had none unread.
    const QJsonObject arrived = controlCall("POST", ApiRoute("/_test/conversations/inbound"),
                                            {{QStringLiteral("token"), accessToken()},
                                             {QStringLiteral("conversation"), QStringLiteral("cv-wa-0002")},
                                             {QStringLiteral("text"), QString::fromUtf8("\xC2\xBFMa\xC3\xB1" "ana a las 9?")}})
                                    .toObject();
    const QString eventId = arrived[QStringLiteral("event")].toString();
    ASSERT_FALSE(eventId.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 9; }))
        << "count now " << status->unreadMessageStream().value();

    // The event carries the conversation in the service's form.
    const auto mine = std::find_if(events.begin(), events.end(), [&](const RealTimeEvent& e) { return e.id == eventId; });
    ASSERT_NE(mine, events.end());
    const QJsonObject data = JsonFields::parseObject(mine->data, QStringLiteral("the event"));
    const std::optional<MessageThread> thread =
        MessageSmsConverter::messageThreadFromJson(data[QStringLiteral("eventData")].toObject());
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->id, QStringLiteral("cv-wa-0002"));
    EXPECT_EQ(thread->lastMessageDirection, QStringLiteral("inbound"));
    EXPECT_EQ(thread->totalUnread, 1);

    // A second message in the same conversation: still one more conversation.
    const size_t seen = events.size();
    controlCall("POST", ApiRoute("/_test/conversations/inbound"),
                {{QStringLiteral("token"), accessToken()},
                 {QStringLiteral("conversation"), QStringLiteral("cv-wa-0002")},
                 {QStringLiteral("text"), QStringLiteral("Or 10?")}});
    ASSERT_TRUE(waitUntil([&] { return events.size() > seen; }));
    // The count asked after each event seen has answered.
    ASSERT_TRUE(waitUntil([&] { return counted == events.size(); }));
    EXPECT_EQ(status->unreadMessageStream().value(), 9);
}

} // namespace
