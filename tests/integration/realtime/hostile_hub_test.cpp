// The hub client against a hub that misbehaves: one that answers and closes
// at once, one that sends a line without an end, one that sends data lines
// without a blank line, one that floods. The reconnection runs on a clock the
// test moves.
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
    EXPECT_EQ(subscriptions().size(), 1);

    clock->advance(2999);
    EXPECT_EQ(reconnectTimer->remainingMs(), 1) << "still waiting";
    EXPECT_EQ(subscriptions().size(), 1);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return subscriptions().size() == 2; }));
    EXPECT_EQ(plannedWait(), 6000);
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

// A hub that sends events far faster than they are handled: Qt holds at most
// the client's read buffer of them, and reading goes on as it drains, to the
// last event.
TEST_F(HostileHubTest, AFloodOfEventsIsReadToTheEnd)
{
    constexpr qint64 kBytes = 8 << 20;  // some 80000 events, 32 read buffers
    // The events the hub sends: "id: <n>\ndata: <n> yyy...\n\n" until kBytes.
    size_t sent = 0;
    for (qint64 bytes = 0; bytes < kBytes; ++sent) {
        const QByteArray n = QByteArray::number(qint64(sent));
        bytes += QByteArray("id: " + n + "\ndata: " + n + ' ' + QByteArray(80, 'y') + "\n\n").size();
    }
    misbehave(QStringLiteral("flood"), int(kBytes));
    client = makeClient(config, QString(), [] { return 0.0; });
    client->listen(
        [&](const RealTimeEvent& e) {
            if (e.id != QString::number(events.size())) errors << QStringLiteral("out of order: ") + e.id;
            events.push_back(RealTimeEvent{e.id, {}, {}, 0});
        },
        [this](const QString& reason) { errors << reason; });
    ASSERT_TRUE(waitUntil([&] { return events.size() >= sent; }, 60000)) << events.size() << " of " << sent;
    EXPECT_EQ(events.size(), sent);
    EXPECT_TRUE(errors.isEmpty()) << errors.mid(0, 3).join(' ').toStdString();
    EXPECT_EQ(subscriptions().size(), 1) << "one stream throughout";
    EXPECT_FALSE(reconnectTimer->isActive());
}

} // namespace
