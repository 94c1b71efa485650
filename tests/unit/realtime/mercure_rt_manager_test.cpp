/*
 * Drives a MercureRTManagerImpl against fake hub clients and a hand-moved clock, so events,
 * refusals and long waits happen exactly when a test says so. A configuration saved through
 * userDao is read by the manager, narrowed to its message topics and handed to the factory, whose
 * clients the tests keep in order of creation. Subscribing is answered asynchronously, so tests
 * wait for the answer before they look at the clients. Session checks are parked in a list until
 * the test answers them with true or false. The last test puts the real hub client over a fake
 * network in place of the fake one.
 */
#include "data/dao/user_dao_impl.h"
#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "data/mercure_rt/mercure_rt_manager_impl.h"
#include "fake_network.h"
#include "data/secure/secure_store.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/wait.h"
#include "support/manual_timer.h"
#include "support/fakes/recording_logger.h"

#include <gtest/gtest.h>

namespace {

// A hub client the test drives: deliver() is an event from the hub.
class FakeHubClient : public MercureHubClient {
public:
    FakeHubClient(RealTimeConfiguration c, QString id) : config(std::move(c)), startId(std::move(id)) {}

    // Keeps the three callbacks and contacts nothing; events come later from deliver(). The
    // listening flag is never lowered again, so a live client is one with listening set and
    // cancelled not set.
    void listen(OnEvent e, OnError err, OnRefused refused) override
    {
        onEvent = std::move(e);
        onError = std::move(err);
        onRefused = std::move(refused);
        listening = true;
    }
    // Leaves onEvent in place on purpose: a test can clear the flag again and push a late event
    // through the old callback, to see whether the manager itself ignores it.
    void cancel() override { cancelled = true; }
    bool recovering() const override { return backingOff; }
    bool wasAccepted() const override { return accepted; }
    QString lastEventId() const override { return lastId; }

    // Delivers like the real client: nothing once cancelled.
    void deliver(const RealTimeEvent& e)
    {
        // The id is recorded before the callback runs and even when the client is cancelled. An
        // event without an id leaves the previous one standing, so lastEventId() is still a usable
        // starting point.
        if (!e.id.isEmpty()) lastId = e.id;
        if (!cancelled && onEvent) onEvent(e);
    }

    // The hub refused the token: the real client ends and says so.
    void refuse(int status, bool afterAcceptance)
    {
        // Runs from a local copy, so the callback stays alive whatever its call does to this
        // client. Both flags below are set before the call, because the manager may ask
        // wasAccepted() from inside it.
        OnRefused refused = std::move(onRefused);
        // Acceptance sticks: refusing with afterAcceptance false does not undo an earlier true.
        accepted = accepted || afterAcceptance;
        cancelled = true;
        if (refused) refused(Refusal{status});
    }

    RealTimeConfiguration config;
    // The event id the factory was given to continue from; empty stands for a subscription without
    // a past.
    QString startId;
    OnEvent onEvent;
    OnError onError;
    OnRefused onRefused;
    bool listening = false;
    bool cancelled = false;
    bool backingOff = false;
    bool accepted = false;  // the hub took a subscription of it
    QString lastId;
};

// Tests tell events apart by id alone, so type and data are the same unless a test passes its own
// data.
RealTimeEvent event(const QString& id, const QString& data = QStringLiteral("{}"))
{
    return RealTimeEvent{id, QStringLiteral("message"), data, 0};
}

class MercureRTManagerTest : public ::testing::Test {
protected:
    // Declaration order matters here: store is built from backend and prefs, and userDao holds a
    // plain pointer to store. Members are destroyed in reverse, so the fixture lets go of userDao
    // before store disappears.
    std::shared_ptr<InMemorySecureStoreBackend> backend = std::make_shared<InMemorySecureStoreBackend>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    SecureStore store{backend, prefs};
    std::shared_ptr<UserDaoImpl> userDao = std::make_shared<UserDaoImpl>(&store, prefs);
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Every client the factory made, oldest first, so an index is also the number of the
    // subscription. The shared ownership keeps replaced clients readable after the manager has
    // dropped them.
    std::vector<std::shared_ptr<FakeHubClient>> clients;
    bool factoryThrows = false;
    std::unique_ptr<MercureRTManagerImpl> manager;
    // The session checks asked, each waiting for the test's answer; the
    // wait before a further check runs on `clock` (without its random part).
    std::vector<std::function<void(bool)>> checks;
    // Points into a timer whose ownership passes to the manager, so it may be used only while the
    // manager lives.
    ManualOneShotTimer* refusalTimer = nullptr;

    // Four topics, of which the manager is expected to keep two: messages and
    // conversation-message/7. Presence and calls are there to be filtered out, which is why tests
    // compare with a size of 2.
    const RealTimeConfiguration accountA{
        QStringLiteral("https://hub.test/.well-known/mercure"), QStringLiteral("token-a"),
        {QStringLiteral("https://q.test/d1/messages"), QStringLiteral("https://q.test/d1/presence"),
         QStringLiteral("https://q.test/d1/conversation-message/7"), QStringLiteral("https://q.test/d1/calls")}};
    // Same hub as accountA, so the token is what shows which account a client was built for.
    const RealTimeConfiguration accountB{QStringLiteral("https://hub.test/.well-known/mercure"),
                                         QStringLiteral("token-b"),
                                         {QStringLiteral("https://q.test/d2/messages")}};

    void SetUp() override
    {
        // The rebuild timer and the refusal timer are separate objects on the same clock. One
        // advance() can therefore make both due, which the refusal tests rely on to check that
        // they don't disturb each other.
        manager = std::make_unique<MercureRTManagerImpl>(
            userDao, logger,
            [this](const RealTimeConfiguration& c, const QString& id) -> std::shared_ptr<MercureHubClient> {
                // Thrown before the push, so a failed creation leaves the number of clients
                // unchanged.
                if (factoryThrows) throw std::runtime_error("no client");
                clients.push_back(std::make_shared<FakeHubClient>(c, id));
                return clients.back();
            },
            std::make_unique<ManualOneShotTimer>(clock), refusals());
    }

    MercureRTManagerImpl::Refusals refusals()
    {
        MercureRTManagerImpl::Refusals r;
        r.sessionCheck = [this](std::function<void(bool)> answer) { checks.push_back(std::move(answer)); };
        auto timer = std::make_unique<ManualOneShotTimer>(clock);
        refusalTimer = timer.get();
        r.timer = std::move(timer);
        // A random part of zero makes the waits exact, so a test can compare them with fixed
        // numbers such as 3000 and 6000.
        r.random = [] { return 0.0; };
        return r;
    }

    // Subscribes and waits for the answer. True means the manager answered true, not that a client
    // exists: it is also the answer when no configuration is stored. A wait that runs out is
    // reported as a failure and returns false.
    bool subscribe()
    {
        std::optional<bool> result;
        manager->subscribeTopics([&](bool r) { result = r; });
        // Tests whether the optional holds a value, not the answer itself, so even a false given
        // inside the call would fail here.
        EXPECT_FALSE(result) << "answered on the event loop";
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }
    // The newest client at the moment of the call, so after a rebuild the same expression names
    // another object. At least one client must exist.
    FakeHubClient& current() { return *clients.back(); }
    // Counts clients that listen and are not cancelled. A value of 1 after a replacement shows
    // both that the new client started and that the old one was ended.
    int listening() const
    {
        return static_cast<int>(std::count_if(clients.begin(), clients.end(),
                                               [](const auto& c) { return c->listening && !c->cancelled; }));
    }
};

TEST_F(MercureRTManagerTest, SubscribesToTheStoredConfigurationsMessageTopicsOnly)
{
    userDao->saveRealTimeConfiguration(accountA);
    EXPECT_TRUE(subscribe());
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_TRUE(current().listening);
    EXPECT_EQ(current().config.topics,
              (QStringList{"https://q.test/d1/messages", "https://q.test/d1/conversation-message/7"}));
    EXPECT_EQ(current().config.token, QStringLiteral("token-a"));
    EXPECT_EQ(current().startId, QString()) << "a new subscription starts from now";
    ASSERT_TRUE(manager->configuration());
    // The manager holds the narrowed configuration, not the four topics that were stored.
    EXPECT_EQ(manager->configuration()->topics.size(), 2);
}

TEST_F(MercureRTManagerTest, WithoutAStoredConfigurationNothingIsSubscribedAndTheAnswerIsStillTrue)
{
    EXPECT_TRUE(subscribe());
    EXPECT_TRUE(clients.empty());
    EXPECT_FALSE(manager->configuration());
    // The loop starts even with nothing to subscribe to, so a configuration stored later can be
    // picked up by a round.
    EXPECT_TRUE(manager->rebuildRunning());
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs * 3);
    EXPECT_TRUE(clients.empty()) << "the rebuild only waits for a configuration";
}

TEST_F(MercureRTManagerTest, AFailedSetUpIsRecordedAndLeavesTheRunningSubscription)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    factoryThrows = true;
    // The factory throws, yet the answer is still true. The one live client counted below means
    // the old subscription may not be cancelled before its replacement has been created.
    EXPECT_TRUE(subscribe());
    EXPECT_EQ(logger->errors.size(), 1);
    EXPECT_EQ(listening(), 1);

    // An unreadable stored configuration: recorded, and nothing is held any more.
    factoryThrows = false;
    // Written straight to the store, because userDao would save a well-formed configuration. The
    // factory works again by now, so an unchanged client count shows that no client was even
    // requested.
    store.write(SecureStore::kRealTimeConfiguration, QStringLiteral("{not json"));
    EXPECT_TRUE(subscribe());
    EXPECT_EQ(logger->errors.size(), 2);
    EXPECT_FALSE(manager->configuration());
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs);
    EXPECT_EQ(clients.size(), 1u) << "nothing to rebuild from";
}

TEST_F(MercureRTManagerTest, EachEventGoesToTheGlobalStreamThenTheConversationThenTheList)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    QStringList order;
    Subscription global = manager->eventGlobalStream().listen([&](const RealTimeEvent& e) { order << "global:" + e.id; });
    // Registered before the conversation listener but expected after it: the order of delivery is
    // fixed by the manager and does not follow the order of registration.
    manager->subscribeMessage([&](const RealTimeEvent& e) { order << "list:" + e.id; });
    manager->subscribeConversation([&](const RealTimeEvent& e) { order << "conversation:" + e.id; });
    EXPECT_TRUE(order.isEmpty()) << "a screen gets nothing for the null its own subscribe adds";

    current().deliver(event("1"));
    current().deliver(event("2"));
    EXPECT_EQ(order, (QStringList{"global:1", "conversation:1", "list:1", "global:2", "conversation:2", "list:2"}));
}

TEST_F(MercureRTManagerTest, ScreensComeAndGoWhileTheGlobalStreamGoesOn)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    // Arrives while nobody listens. The conversation and list results below do not contain it, so
    // screens get no replay, unlike listeners of the global stream.
    current().deliver(event("before"));
    QStringList conversation, list, global;
    // The returned handle stands for one listener, not for the conversation as a whole. Event 1
    // reaches both, 2 only the pane, 3 neither, and 4 the reopened one, while the list gets all
    // four.
    const auto pane = manager->subscribeConversation([&](const RealTimeEvent& e) { conversation << e.id; });
    const auto page = manager->subscribeConversation([&](const RealTimeEvent& e) { conversation << "second:" + e.id; });
    manager->subscribeMessage([&](const RealTimeEvent& e) { list << e.id; });
    current().deliver(event("1"));
    // Closing one of two open conversations leaves the other one live.
    manager->unsubscribeConversation(page);
    current().deliver(event("2"));
    manager->unsubscribeConversation(pane);
    current().deliver(event("3"));
    manager->subscribeConversation([&](const RealTimeEvent& e) { conversation << "reopened:" + e.id; });
    current().deliver(event("4"));
    Subscription late = manager->eventGlobalStream().listen([&](const RealTimeEvent& e) { global << e.id; });

    EXPECT_EQ(conversation, (QStringList{"1", "second:1", "2", "reopened:4"}));
    EXPECT_EQ(list, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(global, QStringList{"4"}) << "a late listener gets the latest event first";
}

TEST_F(MercureRTManagerTest, TheSubscriptionIsRebuiltEvery120SecondsFromTheLastEventReceived)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    current().deliver(event("e1"));
    current().deliver(event("e2"));

    // Checks the edge of the interval: one millisecond short of it nothing happens, and the next
    // millisecond brings the second client.
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs - 1);
    EXPECT_EQ(clients.size(), 1u);
    clock->advance(1);
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_TRUE(clients[0]->cancelled);
    EXPECT_TRUE(clients[1]->listening);
    // Continuing from e2, the last of the two ids received, lets the hub send what came between
    // the old client's end and the new one's start.
    EXPECT_EQ(clients[1]->startId, QStringLiteral("e2"));
    EXPECT_EQ(clients[1]->config, *manager->configuration());

    // The old client's late events are not delivered; the new one's are.
    QStringList got;
    // Joins after e2, which is replayed to it at once; that is why the expected list begins with
    // e2 although only e3 is delivered afterwards.
    Subscription s = manager->eventGlobalStream().listen([&](const RealTimeEvent& e) { got << e.id; });
    // With the flag cleared the fake passes the event on, so it is the manager that has to reject
    // it. The flag is set again afterwards, or listening() would count two live clients at the
    // end.
    clients[0]->cancelled = false;  // even if it still tried
    clients[0]->deliver(event("stale"));
    clients[0]->cancelled = true;
    clients[1]->deliver(event("e3"));
    EXPECT_EQ(got, (QStringList{"e2", "e3"}));

    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs);
    ASSERT_EQ(clients.size(), 3u);
    // The stale event changed the old client's last id, but the rebuild must continue from the id
    // of the client it replaces.
    EXPECT_EQ(clients[2]->startId, QStringLiteral("e3"));
    EXPECT_EQ(listening(), 1);
}

// Before: each rebuild replaced a client waiting between failed attempts
// with a new one, which contacted the hub at once and started its wait again
// from the shortest.
TEST_F(MercureRTManagerTest, TheRebuildLeavesAClientThatIsBackingOffToItsWait)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    current().backingOff = true;
    // Three rounds fall due and each is skipped. A skipped round must still arm the next one,
    // otherwise the subscription would not be rebuilt once the client has recovered.
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs * 3);
    EXPECT_EQ(clients.size(), 1u);
    EXPECT_FALSE(clients[0]->cancelled);
    EXPECT_TRUE(manager->rebuildRunning());

    // Up again for good: the next round rebuilds as usual.
    current().backingOff = false;
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs);
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_TRUE(clients[0]->cancelled);
    EXPECT_EQ(listening(), 1);
}

TEST_F(MercureRTManagerTest, SubscribingAgainReplacesTheSubscriptionButStartsNoSecondLoop)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    // The first subscription is at 0 s, the second at 60 s, and the rebuild comes at 120 s as the
    // third client. A second loop would fire at 180 s. The last advance reaches 239.999 s, just
    // before the next regular round at 240 s, so the count must still be 3.
    clock->advance(60000);
    subscribe();
    EXPECT_EQ(clients.size(), 2u);
    EXPECT_TRUE(clients[0]->cancelled);
    clock->advance(60000);
    EXPECT_EQ(clients.size(), 3u) << "one rebuild, 120 s after the first subscription";
    clock->advance(119999);
    EXPECT_EQ(clients.size(), 3u);
    EXPECT_EQ(listening(), 1);
}

TEST_F(MercureRTManagerTest, ChangeDomainMovesTheSubscriptionToTheNewConfiguration)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    current().deliver(event("a1"));
    userDao->saveRealTimeConfiguration(accountB);
    bool done = false;
    // The new configuration has to be stored before this call, since the manager takes it from
    // userDao. Event a1 was received earlier, which makes the empty start id below meaningful.
    manager->changeDomain([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_TRUE(clients[0]->cancelled);
    EXPECT_EQ(clients[1]->config.token, QStringLiteral("token-b"));
    EXPECT_EQ(clients[1]->startId, QString()) << "the other domain's event ids mean nothing to it";
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs);
    EXPECT_EQ(clients[2]->config.token, QStringLiteral("token-b"));
}

TEST_F(MercureRTManagerTest, ChangeDomainAloneStartsNoRebuild)
{
    userDao->saveRealTimeConfiguration(accountB);
    // The rebuild loop belongs to subscribeTopics(). Changing the domain replaces the client but
    // leaves the loop as it was: running if it ran, absent if it did not.
    manager->changeDomain();
    EXPECT_EQ(clients.size(), 1u);
    EXPECT_FALSE(manager->rebuildRunning());
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs * 2);
    EXPECT_EQ(clients.size(), 1u);
}

TEST_F(MercureRTManagerTest, AFailingSubscriptionIsOnlyLogged)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    // An error, unlike a refusal, goes to the ordinary log and not to the recorded errors.
    current().onError(QStringLiteral("the hub answered status 401"));
    EXPECT_EQ(logger->logs.filter("401").size(), 1);
    EXPECT_TRUE(logger->errors.isEmpty());
}

// Before: a refused subscription was only retried with the same token, and a
// session the service had ended went unnoticed until the user clicked.
TEST_F(MercureRTManagerTest, ARefusedSubscriptionAsksTheServiceAtOnceAndAnEndedSessionIsLeftToTheSignOut)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    current().deliver(event("e1"));
    // Cancels the client and calls the manager in the same step, so the check is already in the
    // list when this returns.
    current().refuse(401, true);
    ASSERT_EQ(checks.size(), 1u) << "the service is asked at once";
    EXPECT_TRUE(manager->refusalPending());
    EXPECT_EQ(logger->logs.filter(QStringLiteral("refused")).size(), 1);
    EXPECT_TRUE(logger->logs.filter(QStringLiteral("subscription failed")).isEmpty());

    // The rebuild does not go to the hub with the refused token meanwhile.
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs);
    EXPECT_EQ(clients.size(), 1u);
    EXPECT_EQ(checks.size(), 1u);

    // The service ended the session: its answer raised the sign-out, which stops the manager.
    checks[0](false);
    settle();
    EXPECT_EQ(clients.size(), 1u) << "nothing subscribes with the ended session's token";
    manager->stop();
    clock->advance(ReconnectionBackoff::kMaximumDelayMs * 10);
    settle();
    EXPECT_EQ(checks.size(), 1u);
    EXPECT_EQ(clients.size(), 1u);
    EXPECT_FALSE(manager->refusalPending());
}

// The client whose token worked may be one the 120 s rebuild has since
// replaced: a later refusal, reaching a client the hub never accepted, is a
// first one again and asks the service at once.
TEST_F(MercureRTManagerTest, ARefusalAfterARebuiltSubscriptionWorkedAsksAtOnceAgain)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    current().refuse(401, false);
    ASSERT_EQ(checks.size(), 1u);
    checks[0](true);
    ASSERT_TRUE(waitUntil([&] { return clients.size() == 2; }));
    // Nothing tells the manager about this; it can learn of it only by asking wasAccepted(). It
    // has to do so before the rebuild drops this client, because the third client starts with
    // accepted false.
    clients[1]->accepted = true;  // the renewed token works
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs);
    ASSERT_EQ(clients.size(), 3u);

    // The token expires; the rebuilt client is refused before any acceptance.
    current().refuse(401, false);
    EXPECT_EQ(checks.size(), 2u) << "the service is asked at once, not after a wait";
    EXPECT_TRUE(logger->logs.filter(QStringLiteral("keeps refusing")).isEmpty());
    manager->stop();
}

TEST_F(MercureRTManagerTest, ALiveSessionIsSubscribedAgainWithWhatTheServiceGivesNow)
{
    // Both statuses must lead to the same recovery. The manager is reused between passes, so the
    // second pass also shows that it can start again after stop(), without replaying the first
    // pass's last event.
    for (const int status : {401, 403}) {
        SCOPED_TRACE(status);
        clients.clear();
        checks.clear();
        userDao->saveRealTimeConfiguration(accountA);
        subscribe();
        QStringList got;
        Subscription s = manager->eventGlobalStream().listen([&](const RealTimeEvent& e) { got << e.id; });
        current().deliver(event("e1"));
        current().refuse(status, true);
        ASSERT_EQ(checks.size(), 1u);

        // The check stored the configuration of now, with a new token.
        RealTimeConfiguration renewed = accountA;
        renewed.token = QStringLiteral("token-a2");
        // Saved before the check is answered, because a true answer makes the manager read the
        // stored configuration again instead of reusing the refused one.
        userDao->saveRealTimeConfiguration(renewed);
        checks[0](true);
        ASSERT_TRUE(waitUntil([&] { return clients.size() == 2; }));
        EXPECT_EQ(clients[1]->config.token, QStringLiteral("token-a2"));
        EXPECT_EQ(clients[1]->config.topics, manager->configuration()->topics);
        EXPECT_EQ(clients[1]->config.topics.size(), 2) << "message topics only";
        EXPECT_EQ(clients[1]->startId, QStringLiteral("e1")) << "the same session continues from its last event";
        EXPECT_TRUE(clients[1]->listening);
        EXPECT_FALSE(manager->refusalPending());
        clients[1]->deliver(event("e2"));
        EXPECT_EQ(got, (QStringList{"e1", "e2"}));
        // The rebuild goes on with the new token.
        clock->advance(MercureRTManagerImpl::kRebuildIntervalMs);
        EXPECT_EQ(clients.back()->config.token, QStringLiteral("token-a2"));
        manager->stop();
    }
}

TEST_F(MercureRTManagerTest, AHubThatKeepsRefusingALiveSessionIsAskedAtGrowingWaitsAndSaidOnce)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    current().refuse(401, true);
    ASSERT_EQ(checks.size(), 1u);
    // Answers the first, immediate check. The client built from it has not been accepted, so its
    // refusal counts as a repeated one and starts the waits.
    checks.back()(true);
    ASSERT_TRUE(waitUntil([&] { return clients.size() == 2; }));

    std::vector<long> waits;
    // The wait doubles from 3000 ms to 48000 ms; the next would be 96000 ms but is held at 60000
    // ms. The first five add up to 93 s, so the 120 s rebuild falls due inside the sixth wait,
    // while a refusal is pending, and must not subscribe by itself.
    for (int round = 0; round < 7; ++round) {
        const size_t before = checks.size();
        current().refuse(401, false);
        ASSERT_TRUE(refusalTimer->isActive()) << "refused again with the token just given: the next check waits";
        waits.push_back(refusalTimer->remainingMs());
        clock->advance(waits.back() - 1);
        EXPECT_EQ(checks.size(), before) << "nothing is asked before the wait is over";
        clock->advance(1);
        ASSERT_EQ(checks.size(), before + 1);
        // Read after the wait and before the answer, so the one additional client can come only
        // from the answer.
        const size_t built = clients.size();
        checks.back()(true);
        ASSERT_TRUE(waitUntil([&] { return clients.size() == built + 1; }));
    }
    EXPECT_EQ(waits, (std::vector<long>{3000, 6000, 12000, 24000, 48000, 60000, 60000}));
    EXPECT_EQ(logger->logs.filter(QStringLiteral("keeps refusing")).size(), 1) << logger->logs.join('\n').toStdString();
    // The filter matches both "refused" and "refusing": one line for the first refusal and one
    // saying that it goes on. The other six rounds add nothing.
    EXPECT_EQ(logger->logs.filter(QStringLiteral("refus")).size(), 2);
    EXPECT_EQ(listening(), 1);

    // A service that cannot be asked is asked again later, without a word more.
    current().refuse(401, false);
    clock->advance(refusalTimer->remainingMs());
    ASSERT_FALSE(checks.empty());
    const size_t built = clients.size();
    // No client may be built on a false answer, yet the refusal timer must be running again, or
    // the manager would stay without a subscription.
    checks.back()(false);
    settle();
    EXPECT_EQ(clients.size(), built);
    EXPECT_TRUE(refusalTimer->isActive());
    clock->advance(refusalTimer->remainingMs());
    checks.back()(true);
    ASSERT_TRUE(waitUntil([&] { return clients.size() == built + 1; }));
    EXPECT_EQ(logger->logs.filter(QStringLiteral("refus")).size(), 2);

    // Accepted for a while, then refused: the service is asked at once again.
    const size_t asked = checks.size();
    // An acceptance ends the series: the check is asked without a wait, and the refusal is worth a
    // log line again, the third.
    current().refuse(401, true);
    EXPECT_EQ(checks.size(), asked + 1);
    EXPECT_EQ(logger->logs.filter(QStringLiteral("refus")).size(), 3);
    EXPECT_TRUE(logger->logs.last().contains(QStringLiteral("asking the service")));
}

TEST_F(MercureRTManagerTest, ACheckAnsweredAfterANewSubscriptionOrASignOutIsIgnored)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    current().refuse(401, true);
    ASSERT_EQ(checks.size(), 1u);
    // The domain changed meanwhile: its subscription stands.
    userDao->saveRealTimeConfiguration(accountB);
    // Replaces the refused client while its check is still open. A true answer would normally
    // subscribe, so the old check must no longer count, or a second client would replace the new
    // domain's.
    manager->changeDomain();
    ASSERT_EQ(clients.size(), 2u);
    checks[0](true);
    settle();
    EXPECT_EQ(clients.size(), 2u);
    EXPECT_EQ(listening(), 1);

    current().refuse(401, true);
    ASSERT_EQ(checks.size(), 2u);
    manager->stop();
    checks[1](true);
    // Handling an answer may take a moment, so the count is read only after settling; read at
    // once, it could miss a client that was about to appear.
    settle();
    EXPECT_EQ(clients.size(), 2u) << "nothing subscribes after the sign-out";
}

TEST_F(MercureRTManagerTest, SignOutStopsEveryRealTimeDelivery)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    QStringList global, conversation, list;
    Subscription g = manager->eventGlobalStream().listen([&](const RealTimeEvent& e) { global << e.id; });
    manager->subscribeConversation([&](const RealTimeEvent& e) { conversation << e.id; });
    manager->subscribeMessage([&](const RealTimeEvent& e) { list << e.id; });
    current().deliver(event("a1"));

    // The stored configuration goes first, then the manager is stopped. Afterwards neither the
    // store nor the manager holds anything a round could subscribe with.
    userDao->removeRealTimeConfiguration();
    manager->stop();
    EXPECT_TRUE(clients[0]->cancelled);
    EXPECT_FALSE(manager->configuration());
    EXPECT_FALSE(manager->rebuildRunning());

    clients[0]->cancelled = false;  // a late event of the cancelled stream
    clients[0]->deliver(event("a2"));
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs * 3);
    EXPECT_EQ(clients.size(), 1u) << "no rebuild with the previous account's token";
    EXPECT_EQ(global, QStringList{"a1"});
    EXPECT_EQ(conversation, QStringList{"a1"});
    EXPECT_EQ(list, QStringList{"a1"});

    QStringList nextAccount;
    // Registered between the two accounts. The global stream outlives stop(), so this listener
    // gets b1 from the next account, whereas conversation listeners have to register again.
    Subscription n = manager->eventGlobalStream().listen([&](const RealTimeEvent& e) { nextAccount << e.id; });
    EXPECT_TRUE(nextAccount.isEmpty()) << "the previous account's last event is not replayed";

    // A new sign-in starts again, with the loop.
    userDao->saveRealTimeConfiguration(accountB);
    subscribe();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[1]->config.token, QStringLiteral("token-b"));
    EXPECT_EQ(clients[1]->startId, QString());
    clients[1]->deliver(event("b1"));
    EXPECT_EQ(nextAccount, QStringList{"b1"});
    EXPECT_EQ(conversation, QStringList{"a1"}) << "the previous screens' listeners ended at sign-out";
    // One interval after the new sign-in gives exactly one more client, so the loop was started
    // afresh and runs once.
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs);
    EXPECT_EQ(clients.size(), 3u);
}

TEST_F(MercureRTManagerTest, AListenerThatThrowsIsLoggedAndTheOthersStillRun)
{
    userDao->saveRealTimeConfiguration(accountA);
    subscribe();
    QStringList list;
    // Conversation listeners run before list listeners, so this one throws first. The list can get
    // the event only if the exception is caught around the single listener and not around the
    // whole delivery.
    manager->subscribeConversation([](const RealTimeEvent&) { throw std::runtime_error("bad json"); });
    manager->subscribeMessage([&](const RealTimeEvent& e) { list << e.id; });
    current().deliver(event("1"));
    EXPECT_EQ(list, QStringList{"1"});
    EXPECT_EQ(logger->logs.filter("bad json").size(), 1);
}

TEST_F(MercureRTManagerTest, WithNoMessageTopicNothingIsSubscribedAndEachRebuildOnlyLogs)
{
    auto requests = std::make_shared<FakeRequests>();
    // A second manager on the fixture's userDao, logger and clock. The fixture's own manager is
    // never subscribed here, so the log lines counted below come from this one.
    MercureRTManagerImpl real(
        userDao, logger,
        [requests](const RealTimeConfiguration& c, const QString& id) {
            return std::make_shared<MercureHubClientImpl>(c, QSslConfiguration(), id,
                                                          [requests] { return std::make_unique<FakeNetwork>(requests); });
        },
        std::make_unique<ManualOneShotTimer>(clock));
    RealTimeConfiguration unrelated = accountA;
    // Both topics are dropped by the manager's filter, so the client is given an empty list.
    unrelated.topics = {QStringLiteral("https://q.test/d1/presence"), QStringLiteral("https://q.test/d1/calls")};
    userDao->saveRealTimeConfiguration(unrelated);

    bool answered = false;
    real.subscribeTopics([&](bool r) { answered = r; });
    // Waits for the log line as well as the answer, since the two need not arrive together.
    ASSERT_TRUE(waitUntil([&] { return answered && logger->logs.size() == 1; }));
    clock->advance(MercureRTManagerImpl::kRebuildIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return logger->logs.size() == 2; }));
    // Leaves time for a stray request to show up before the list of requests is expected to be
    // empty.
    spinFor(20);
    EXPECT_TRUE(requests->requests.empty());
    EXPECT_EQ(logger->logs.filter(QStringLiteral("no topic")).size(), 2);
    EXPECT_TRUE(logger->errors.isEmpty());
}

} // namespace
