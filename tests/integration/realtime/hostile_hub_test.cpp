// The hub client against a hub that misbehaves: one that answers and closes
// at once, one that sends a line without an end, one that sends data lines
// without a blank line. The reconnection runs on a clock the test moves.
#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "integration/rest/service_fixture.h"
#include "support/manual_timer.h"

namespace {

class HostileHubTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
        ASSERT_TRUE(login.realTimeConfiguration);
        config = *login.realTimeConfiguration;
        topic = QStringLiteral("https://quorvix.test/messages/") + marker();
        config.topics = QStringList{topic};
    }

    void TearDown() override
    {
        if (client) client->cancel();
        client.reset();
        if (!config.token.isEmpty()) misbehave(QString());
        ServiceFixture::TearDown();
    }

    void misbehave(const QString& mode, int bytes = 0)
    {
        controlCall("POST", ApiRoute("/_test/hub/misbehave"),
                    {{QStringLiteral("token"), config.token}, {QStringLiteral("mode"), mode},
                     {QStringLiteral("bytes"), bytes}});
    }

    void listen()
    {
        MercureHubClientImpl::Reconnection reconnection;
        auto timer = std::make_unique<ManualOneShotTimer>(clock);
        reconnectTimer = timer.get();
        reconnection.timer = std::move(timer);
        reconnection.nowMs = [clock = clock] { return qint64(clock->now()); };
        reconnection.random = [] { return 0.0; };
        client = std::make_shared<MercureHubClientImpl>(config, tls, QString(), MercureHubClientImpl::NetworkFactory(),
                                                        std::move(reconnection));
        client->listen([this](const RealTimeEvent& e) { events.push_back(e); },
                       [this](const QString& reason) { errors << reason; });
    }

    // The subscription requests the hub received.
    qsizetype subscriptions()
    {
        qsizetype n = 0;
        for (const QJsonValue& r : requestsWith(topic))
            if (r[QStringLiteral("raw_path")].toString() == QLatin1String("/.well-known/mercure")) ++n;
        return n;
    }
    // The wait the client chose before it subscribes again.
    long plannedWait()
    {
        EXPECT_TRUE(waitUntil([&] { return reconnectTimer->isActive(); })) << "the client plans no new subscription";
        return reconnectTimer->isActive() ? reconnectTimer->remainingMs() : -1;
    }

    RealTimeConfiguration config;
    QString topic;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualOneShotTimer* reconnectTimer = nullptr;
    std::shared_ptr<MercureHubClientImpl> client;
    std::vector<RealTimeEvent> events;
    QStringList errors;
};

// Before: about a hundred subscriptions a second, each with the token. Now
// one, then one after 3 s, then one after 6 s more.
TEST_F(HostileHubTest, AHubThatAnswersAndClosesIsSubscribedToAgainOnlyAfterAGrowingWait)
{
    misbehave(QStringLiteral("close"));
    listen();
    EXPECT_EQ(plannedWait(), 3000);
    spinFor(300);
    EXPECT_EQ(subscriptions(), 1);

    clock->advance(2999);
    spinFor(50);
    EXPECT_EQ(subscriptions(), 1);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return subscriptions() == 2; }));
    EXPECT_EQ(plannedWait(), 6000);
    spinFor(300);
    EXPECT_EQ(subscriptions(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

// Before: the client held all it was sent (hundreds of MiB for hundreds of
// MiB). Now it lets go of the stream past the parser's limits and opens a
// new one after the wait.
TEST_F(HostileHubTest, AStreamBeyondTheLimitsIsDroppedAndOpenedAgain)
{
    for (const char* mode : {"long_line", "long_event"}) {
        SCOPED_TRACE(mode);
        topic = QStringLiteral("https://quorvix.test/messages/") + marker();
        config.topics = QStringList{topic};
        misbehave(QString::fromLatin1(mode), 3 * ServerSentEventParser::kMaxEventBytes);
        listen();
        EXPECT_EQ(plannedWait(), 3000) << "the stream was dropped";
        misbehave(QString());
        clock->advance(3000);
        ASSERT_TRUE(waitUntil([&] { return subscriptions() == 2; }));
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(errors.isEmpty());
        client->cancel();
    }
}

} // namespace
