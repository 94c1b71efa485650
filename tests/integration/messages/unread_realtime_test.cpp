#include "messages_fixture.h"

#include "data/converters/json_fields.h"
#include "data/converters/message_sms_converter.h"
#include "data/dao/user_dao_impl.h"
#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "data/mercure_rt/mercure_rt_manager_impl.h"
#include "data/secure/secure_store.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/manual_timer.h"

namespace {

// The unread badge's road: a customer's message reaches the service, the
// hub pushes the conversation, and the count asked for after the event is
// published on the status bus, as the home shell does.
class UnreadRealtimeTest : public MessagesServiceFixture {
protected:
    void TearDown() override
    {
        counting.cancel();
        manager.reset();
        MessagesServiceFixture::TearDown();
    }

    void countAfterEachEvent()
    {
        counting = manager->eventGlobalStream().listen([this](const RealTimeEvent& event) {
            events.push_back(event);
            repo->getCountUnreadThread([this](int count) { status->setUnreadMessageCount(count); });
        });
    }

    std::shared_ptr<InMemorySecureStoreBackend> backend = std::make_shared<InMemorySecureStoreBackend>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    SecureStore store{backend, prefs};
    std::shared_ptr<UserDaoImpl> storedUser = std::make_shared<UserDaoImpl>(&store, prefs);
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<MercureRTManagerImpl> manager;
    std::vector<RealTimeEvent> events;
    Subscription counting;
};

TEST_F(UnreadRealtimeTest, TheUnreadCountFollowsAMessageThatArrives)
{
    const LoginModel login = signInIsolated();
    ASSERT_TRUE(login.realTimeConfiguration);
    storedUser->saveRealTimeConfiguration(*login.realTimeConfiguration);
    const QSslConfiguration ssl = tls;
    manager = std::make_unique<MercureRTManagerImpl>(
        storedUser, logger,
        [ssl](const RealTimeConfiguration& c, const QString& lastEventId) {
            return std::make_shared<MercureHubClientImpl>(c, ssl, lastEventId);
        },
        std::make_unique<ManualOneShotTimer>(clock));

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
    spinFor(300);
    EXPECT_EQ(status->unreadMessageStream().value(), 9);
}

} // namespace
