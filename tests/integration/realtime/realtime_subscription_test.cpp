#include "data/dao/user_dao_impl.h"
#include "data/mercure_rt/mercure_rt_manager_impl.h"
#include "data/secure/secure_store.h"
#include "hub_fixture.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"

namespace {

// The real-time manager with its real hub client against the local
// service's hub; only the 120 s rebuild and the clients' waits before they
// subscribe again run on a clock the test moves.
class RealtimeSubscriptionTest : public HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        if (HasFatalFailure()) return;
        config.topics << QStringLiteral("https://quorvix.test/presence/") + marker();
        userDao->saveRealTimeConfiguration(config);
        manager = std::make_unique<MercureRTManagerImpl>(
            userDao, logger,
            [this](const RealTimeConfiguration& c, const QString& lastEventId) { return makeClient(c, lastEventId); },
            std::make_unique<ManualOneShotTimer>(clock));
        received = manager->eventGlobalStream().listen([this](const RealTimeEvent& e) { events.push_back(e); });
    }

    void TearDown() override
    {
        received.cancel();
        manager.reset();
        if (!config.token.isEmpty()) misbehave(QString());
        ServiceFixture::TearDown();
    }

    // How the hub answers this account's token from now on ("": as usual).
    void misbehave(const QString& mode)
    {
        controlCall("POST", ApiRoute("/_test/hub/misbehave"),
                    {{QStringLiteral("token"), config.token}, {QStringLiteral("mode"), mode}});
    }

    int hubSubscribers()
    {
        const QJsonObject subs = controlCall("GET", ApiRoute("/_test/subscribers")).toObject();
        return subs[QStringLiteral("topics")].toArray().contains(topic) ? 1 : 0;
    }
    bool subscribed() { return waitUntil([&] { return hubSubscribers() == 1; }); }

    QString publish(const QString& data)
    {
        const QJsonObject answer = controlCall("POST", ApiRoute("/_test/publish"),
                                               {{QStringLiteral("topic"), topic},
                                                {QStringLiteral("type"), QStringLiteral("message")},
                                                {QStringLiteral("data"), data}})
                                       .toObject();
        return answer[QStringLiteral("id")].toString();
    }
    void restartHub(double downSeconds = 0)
    {
        controlCall("POST", ApiRoute("/_test/hub/restart"),
                    {{QStringLiteral("token"), config.token}, {QStringLiteral("down_seconds"), downSeconds}});
    }
    static QString lastEventIdOf(const QJsonValue& request)
    {
        const QJsonObject headers = request[QStringLiteral("headers")].toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            if (it.key().compare(QLatin1String("Last-Event-ID"), Qt::CaseInsensitive) == 0) return it.value().toString();
        return {};
    }
    // Lets the wait pass that the latest client chose before it subscribes again.
    void reconnectWhenPlanned()
    {
        const long wait = plannedWait();
        EXPECT_GE(wait, ReconnectionBackoff::kDefaultDelayMs);
        clock->advance(wait);
    }
    QStringList data() const
    {
        QStringList out;
        for (const auto& e : events) out << e.data;
        return out;
    }

    std::shared_ptr<InMemorySecureStoreBackend> backend = std::make_shared<InMemorySecureStoreBackend>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    SecureStore store{backend, prefs};
    std::shared_ptr<UserDaoImpl> userDao = std::make_shared<UserDaoImpl>(&store, prefs);
    std::unique_ptr<MercureRTManagerImpl> manager;
    std::vector<RealTimeEvent> events;
    Subscription received;
};

TEST_F(RealtimeSubscriptionTest, EventsReachTheGlobalStreamInOrderThroughAHubRestart)
{
    bool answered = false;
    manager->subscribeTopics([&](bool) { answered = true; });
    ASSERT_TRUE(subscribed());
    EXPECT_TRUE(answered);

    publish(QStringLiteral("{\"n\":1}"));
    const QString second = publish(QString::fromUtf8("{\"n\":2,\"text\":\"Se\xC3\xB1or \xE2\x82\xAC\"}"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].id, second);
    EXPECT_EQ(events[1].type, QStringLiteral("message"));

    restartHub();
    // Published while the stream is being opened again: replayed from the
    // last event received, or delivered live, but once and in order.
    publish(QStringLiteral("{\"n\":3}"));
    publish(QStringLiteral("line one\nline two"));
    reconnectWhenPlanned();
    ASSERT_TRUE(waitUntil([&] { return subscriptions().size() == 2 && hubSubscribers() == 1; }));
    publish(QStringLiteral("{\"n\":5}"));
    ASSERT_TRUE(waitUntil([&] { return events.size() >= 5; })) << data().join(' ').toStdString();
    spinFor(200);
    EXPECT_EQ(data(), (QStringList{"{\"n\":1}", QString::fromUtf8("{\"n\":2,\"text\":\"Se\xC3\xB1or \xE2\x82\xAC\"}"),
                                   "{\"n\":3}", "line one\nline two", "{\"n\":5}"}));

    const QJsonArray subs = subscriptions();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(lastEventIdOf(subs[0]), QString()) << "a new subscription starts from now";
    EXPECT_EQ(lastEventIdOf(subs[1]), second);
    EXPECT_EQ(subs[1][QStringLiteral("headers")][QStringLiteral("Authorization")].toString(),
              QStringLiteral("Bearer ") + config.token);
    EXPECT_TRUE(subs[1][QStringLiteral("raw_query")].toString().contains(QUrl::toPercentEncoding(topic)));
    EXPECT_FALSE(subs[1][QStringLiteral("raw_query")].toString().contains(QStringLiteral("presence")))
        << "only message topics are subscribed";
}

// Before: the refused subscription ended the client, and live events stopped
// until the next rebuild, up to 2 minutes later.
TEST_F(RealtimeSubscriptionTest, AHubThatIsDownIsSubscribedAgainAfterAGrowingWaitWithoutLosingEvents)
{
    manager->subscribeTopics();
    ASSERT_TRUE(subscribed());
    const QString first = publish(QStringLiteral("one"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));

    restartHub(600);  // the next subscriptions are refused
    reconnectWhenPlanned();
    ASSERT_TRUE(waitUntil([&] { return subscriptions().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return !logger->lines.filter(QStringLiteral("[Mercure] subscription failed")).isEmpty(); }));
    publish(QStringLiteral("two"));
    EXPECT_GE(plannedWait(), 2 * ReconnectionBackoff::kDefaultDelayMs) << "the wait grows";
    EXPECT_EQ(subscriptions().size(), 2) << "no retry loop against a hub that refuses";

    restartHub(0);  // up again
    reconnectWhenPlanned();
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    ASSERT_TRUE(subscribed());
    publish(QStringLiteral("three"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(data(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(lastEventIdOf(subscriptions().last()), first) << "the client continues from the last event received";
    EXPECT_EQ(subscriptions().size(), 3);
}

// Before: every 120 s the rebuild replaced the client backing off with a new
// one, which subscribed at once and started its waits again from 3 s: about
// six subscriptions every 2 minutes however long the hub kept closing.
TEST_F(RealtimeSubscriptionTest, AHubThatAnswersAndClosesIsContactedLessAndLessThroughTheRebuilds)
{
    misbehave(QStringLiteral("close"));
    manager->subscribeTopics();
    ASSERT_TRUE(waitUntil([&] { return subscriptions().size() == 1; }));
    std::vector<long> waits;
    long elapsed = 0;
    // Past three rebuilds.
    while (elapsed < 3 * MercureRTManagerImpl::kRebuildIntervalMs + 1000) {
        const long wait = plannedWait();
        ASSERT_GT(wait, 0);
        waits.push_back(wait);
        elapsed += wait;
        clock->advance(wait);
        const qsizetype expected = qsizetype(waits.size()) + 1;
        ASSERT_TRUE(waitUntil([&] { return subscriptions().size() >= expected; }));
        EXPECT_EQ(subscriptions().size(), expected) << "after " << elapsed << " ms";
    }
    misbehave(QString());
    ASSERT_GE(waits.size(), 6u);
    for (size_t i = 5; i < waits.size(); ++i)
        EXPECT_GE(waits[i], ReconnectionBackoff::kMaximumDelayMs) << "wait " << i;
}

TEST_F(RealtimeSubscriptionTest, SignOutEndsTheSubscriptionAndTheRebuild)
{
    manager->subscribeTopics();
    ASSERT_TRUE(subscribed());
    publish(QStringLiteral("before"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));

    userDao->removeRealTimeConfiguration();
    manager->stop();
    // The hub notices the closed connection at its next keep-alive.
    ASSERT_TRUE(waitUntil([&] { return hubSubscribers() == 0; }));
    EXPECT_EQ(controlCall("POST", ApiRoute("/_test/publish"), {{QStringLiteral("topic"), topic},
                                                                {QStringLiteral("data"), QStringLiteral("after")}})
                  .toObject()[QStringLiteral("delivered")]
                  .toInt(),
              0);
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs * 2);
    spinFor(300);
    EXPECT_EQ(subscriptions().size(), 1) << "nothing subscribes with the signed-out account's token";
    EXPECT_EQ(data(), QStringList{"before"});
}

} // namespace
