// The hub client against a hub that misbehaves: one that answers and closes
// at once, one that sends a line without an end, one that sends data lines
// without a blank line. The reconnection runs on a clock the test moves.
#include "hub_fixture.h"

namespace {

class HostileHubTest : public HubFixture {
protected:
    void TearDown() override
    {
        if (client) client->cancel();
        client.reset();
        if (!config.token.isEmpty()) misbehave(QString());
        HubFixture::TearDown();
    }

    void misbehave(const QString& mode, int bytes = 0)
    {
        controlCall("POST", ApiRoute("/_test/hub/misbehave"),
                    {{QStringLiteral("token"), config.token}, {QStringLiteral("mode"), mode},
                     {QStringLiteral("bytes"), bytes}});
    }

    void listen()
    {
        client = makeClient(config, QString(), [] { return 0.0; });
        client->listen([this](const RealTimeEvent& e) { events.push_back(e); },
                       [this](const QString& reason) { errors << reason; });
    }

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
    EXPECT_EQ(subscriptions().size(), 1);

    clock->advance(2999);
    spinFor(50);
    EXPECT_EQ(subscriptions().size(), 1);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return subscriptions().size() == 2; }));
    EXPECT_EQ(plannedWait(), 6000);
    spinFor(300);
    EXPECT_EQ(subscriptions().size(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

// Before: the client held all it was sent (hundreds of MiB for hundreds of
// MiB). Now it lets go of the stream past the parser's limits and opens a
// new one after the wait.
TEST_F(HostileHubTest, AStreamBeyondTheLimitsIsDroppedAndOpenedAgain)
{
    for (const char* mode : {"long_line", "long_event"}) {
        SCOPED_TRACE(mode);
        useNewTopic();
        misbehave(QString::fromLatin1(mode), 3 * ServerSentEventParser::kMaxEventBytes);
        listen();
        EXPECT_EQ(plannedWait(), 3000) << "the stream was dropped";
        misbehave(QString());
        clock->advance(3000);
        ASSERT_TRUE(waitUntil([&] { return subscriptions().size() == 2; }));
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(errors.isEmpty());
        client->cancel();
    }
}

} // namespace
