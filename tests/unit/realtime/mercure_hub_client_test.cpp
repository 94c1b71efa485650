#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "fake_network.h"
#include "support/manual_timer.h"
#include "support/wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class MercureHubClientTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeRequests> log = std::make_shared<FakeRequests>();
    RealTimeConfiguration config{QStringLiteral("https://hub.test/.well-known/mercure"), QStringLiteral("sub-token"),
                                 {QStringLiteral("https://q.test/conversations/d1/messages"),
                                  QStringLiteral("a b&c=d")}};
    std::vector<RealTimeEvent> events;
    QStringList errors;
    // The reconnection runs on a clock the test moves; the stretch of each
    // wait is `stretch` of its half.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualOneShotTimer* reconnectTimer = nullptr;
    double stretch = 0;

    std::shared_ptr<MercureHubClientImpl> client(const QString& lastEventId = {})
    {
        MercureHubClientImpl::Reconnection reconnection;
        auto timer = std::make_unique<ManualOneShotTimer>(clock);
        reconnectTimer = timer.get();
        reconnection.timer = std::move(timer);
        reconnection.nowMs = [clock = clock] { return qint64(clock->now()); };
        reconnection.random = [this] { return stretch; };
        auto c = std::make_shared<MercureHubClientImpl>(
            config, QSslConfiguration(), lastEventId, [this] { return std::make_unique<FakeNetwork>(log); },
            std::move(reconnection));
        c->listen([this](const RealTimeEvent& e) { events.push_back(e); },
                  [this](const QString& reason) { errors << reason; });
        return c;
    }
    // The wait before the client subscribes again, once it chose one.
    long reconnectDelay()
    {
        EXPECT_TRUE(waitUntil([&] { return reconnectTimer->isActive(); })) << "no reconnection planned";
        return reconnectTimer->isActive() ? reconnectTimer->remainingMs() : -1;
    }
    // Lets the planned wait pass.
    void reconnect() { clock->advance(reconnectDelay()); }
    // The client's next request, once it is made.
    FakeReply* request(size_t n)
    {
        EXPECT_TRUE(waitUntil([&] { return log->replies.size() >= n; })) << "request " << n << " never came";
        return log->replies.size() >= n ? log->replies[n - 1].data() : nullptr;
    }
    static QByteArray header(const QNetworkRequest& r, const char* name) { return r.rawHeader(name); }
};

TEST_F(MercureHubClientTest, SubscribesWithTheTopicsTheTokenAndTheEventStreamHeaders)
{
    auto c = client();
    EXPECT_TRUE(log->requests.empty()) << "nothing is sent inside listen()";
    ASSERT_TRUE(request(1));
    const QNetworkRequest& r = log->requests[0];
    EXPECT_EQ(r.url().toEncoded(), QByteArray("https://hub.test/.well-known/mercure"
                                              "?topic=https%3A%2F%2Fq.test%2Fconversations%2Fd1%2Fmessages"
                                              "&topic=a%20b%26c%3Dd"));
    EXPECT_EQ(header(r, "Accept"), "text/event-stream");
    EXPECT_EQ(header(r, "Cache-Control"), "no-cache");
    EXPECT_EQ(header(r, "Authorization"), "Bearer sub-token");
    EXPECT_FALSE(r.hasRawHeader("Last-Event-ID")) << "a new client sends none";
}

TEST_F(MercureHubClientTest, EventsFedByteByByteArriveWholeAndInOrder)
{
    auto c = client();
    FakeReply* reply = request(1);
    reply->respond(200, "text/event-stream; charset=utf-8");
    const QByteArray stream = ":\n\nid: e1\nevent: message\ndata: {\"n\":\"\xC3\xB1\"}\n\n"
                              "id: e2\ndata: line one\ndata: line two\n\n";
    for (char b : stream) reply->push(QByteArray(1, b));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (RealTimeEvent{"e1", "message", QString::fromUtf8("{\"n\":\"\xC3\xB1\"}"), 0}));
    EXPECT_EQ(events[1], (RealTimeEvent{"e2", "message", "line one\nline two", 0}));
    EXPECT_EQ(c->lastEventId(), QStringLiteral("e2"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MercureHubClientTest, AStreamThatEndsOrBreaksIsOpenedAgainWithTheLastEventId)
{
    auto c = client();
    FakeReply* first = request(1);
    first->respond(200);
    first->push("id: e1\ndata: a\n\nid: e2\ndata: b\n\ndata: half an ev");
    first->end();

    reconnect();
    FakeReply* second = request(2);
    EXPECT_EQ(header(log->requests[1], "Last-Event-ID"), "e2");
    EXPECT_EQ(header(log->requests[1], "Authorization"), "Bearer sub-token");
    second->respond(200);
    second->push("id: e3\ndata: c\n\n");
    second->breakOff();

    reconnect();
    FakeReply* third = request(3);
    EXPECT_EQ(header(log->requests[2], "Last-Event-ID"), "e3");
    third->respond(200);
    third->push("data: d\n\n");

    std::vector<QString> data;
    for (const auto& e : events) data.push_back(e.data);
    EXPECT_EQ(data, (std::vector<QString>{"a", "b", "c", "d"})) << "the cut-off event of a broken stream is dropped";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MercureHubClientTest, AClientBuiltWithAnIdSendsItOnItsFirstSubscription)
{
    auto c = client(QStringLiteral("urn:uuid:41"));
    request(1);
    EXPECT_EQ(header(log->requests[0], "Last-Event-ID"), "urn:uuid:41");
    EXPECT_EQ(c->lastEventId(), QString()) << "until an event arrives";
}

TEST_F(MercureHubClientTest, AnAnnouncedRetryDelaysTheNextSubscription)
{
    auto c = client();
    FakeReply* first = request(1);
    first->respond(200);
    first->push("retry: 60000\n\n");
    first->end();
    spinFor(50);
    EXPECT_EQ(log->replies.size(), 1u);
    c->cancel();
}

// A hub that answers and closes at once is not subscribed to again at once,
// nor without end: the first wait is the hub's reconnection time, or 3 s
// without one, kept between 1 s and 60 s; each stream that ends before it
// stayed up 30 s doubles the wait, up to 60 s; one that stayed up starts again
// from the base.
TEST_F(MercureHubClientTest, StreamsThatEndAreOpenedAgainAfterAGrowingWait)
{
    struct Stream {
        QByteArray body;
        long upMs;
    };
    struct Case {
        const char* name;
        std::vector<Stream> streams;
        std::vector<long> delays;
    };
    const std::vector<Stream> sixQuick(6, Stream{"", 0});
    const Case cases[] = {
        {"no retry announced", sixQuick, {3000, 6000, 12000, 24000, 48000, 60000}},
        {"the announced retry is the base",
         {{"retry: 5000\n\n", 0}, {"", 10}, {"", 29999}},
         {5000, 10000, 20000}},
        {"a later announcement changes the base",
         {{"retry: 5000\n\n", 0}, {"retry: 2000\n\n", 0}},
         {5000, 4000}},
        {"a retry of 0 waits the minimum", {{"retry: 0\n\n", 0}, {"", 0}}, {1000, 2000}},
        {"a retry of a day waits the maximum", {{"retry: 86400000\n\n", 0}, {"", 0}}, {60000, 60000}},
        {"a stream that stayed up resets the wait",
         {{"", 0}, {"", 0}, {"", 0}, {"data: a\n\n", 30000}, {"", 0}},
         {3000, 6000, 12000, 3000, 6000}},
        {"a stream cut off by a break counts the same", {{"data: cut", 0}, {"data: cut", 0}}, {3000, 6000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log = std::make_shared<FakeRequests>();
        auto hub = client();
        std::vector<long> delays;
        for (size_t i = 0; i < c.streams.size(); ++i) {
            FakeReply* reply = request(i + 1);
            ASSERT_TRUE(reply);
            reply->respond(200);
            reply->push(c.streams[i].body);
            clock->advance(c.streams[i].upMs);
            if (c.streams[i].body.startsWith("data: cut")) reply->breakOff();
            else reply->end();
            delays.push_back(reconnectDelay());
            spinFor(5);
            EXPECT_EQ(log->replies.size(), i + 1) << "nothing is sent before the wait is over";
            clock->advance(delays.back() - 1);
            EXPECT_EQ(log->replies.size(), i + 1);
            clock->advance(1);
        }
        EXPECT_EQ(delays, c.delays);
        EXPECT_TRUE(errors.isEmpty());
        hub->cancel();
    }
}

// Each wait is stretched by a random part of up to half of it, never shortened.
TEST_F(MercureHubClientTest, WaitsAreStretchedByUpToHalf)
{
    for (const double s : {0.0, 0.5, 0.75}) {
        SCOPED_TRACE(s);
        stretch = s;
        log = std::make_shared<FakeRequests>();
        auto hub = client();
        std::vector<long> delays;
        for (size_t i = 1; i <= 3; ++i) {
            FakeReply* reply = request(i);
            ASSERT_TRUE(reply);
            reply->respond(200);
            reply->end();
            delays.push_back(reconnectDelay());
            reconnect();
        }
        EXPECT_EQ(delays, (std::vector<long>{long(3000 * (1 + s / 2)), long(6000 * (1 + s / 2)),
                                             long(12000 * (1 + s / 2))}));
        hub->cancel();
    }
}

// A line without an end, or data lines without a blank line, beyond the
// parser's limits: the stream is dropped at once (not held until the hub
// ends it) and opened again after the wait, from the last event received.
TEST_F(MercureHubClientTest, AStreamBeyondTheParsersLimitsIsDroppedAndOpenedAgain)
{
    const QByteArray dataLine = "data: " + QByteArray(1000, 'x') + "\n";
    struct Case {
        const char* name;
        QByteArray flood;
    };
    const Case cases[] = {
        {"a line without an end", "data: " + QByteArray(ServerSentEventParser::kMaxLineBytes, 'x')},
        {"data lines without a blank line",
         dataLine.repeated(ServerSentEventParser::kMaxEventBytes / dataLine.size() + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log = std::make_shared<FakeRequests>();
        events.clear();
        auto hub = client();
        FakeReply* first = request(1);
        first->respond(200);
        first->push("id: e1\ndata: before\n\n");
        for (qsizetype at = 0; at < c.flood.size() && first && !first->aborted; at += 64 * 1024)
            first->push(c.flood.mid(at, 64 * 1024));
        EXPECT_TRUE(first == nullptr || first->aborted) << "the stream is dropped";
        EXPECT_EQ(reconnectDelay(), 3000);
        reconnect();
        FakeReply* second = request(2);
        ASSERT_TRUE(second);
        EXPECT_EQ(header(log->requests[1], "Last-Event-ID"), "e1");
        second->respond(200);
        second->push("data: after\n\n");
        std::vector<QString> data;
        for (const auto& e : events) data.push_back(e.data);
        EXPECT_EQ(data, (std::vector<QString>{"before", "after"}));
        EXPECT_TRUE(errors.isEmpty());
        hub->cancel();
    }
}

// Before: a failed subscription ended the client, and nothing subscribed
// again until the manager's next rebuild, up to 2 minutes later. Now each
// failure is reported and the client tries again after a wait that grows
// while attempts keep failing; one that succeeds and stays up ends the
// streak.
TEST_F(MercureHubClientTest, AFailedSubscriptionIsReportedAndTriedAgainAfterAGrowingWait)
{
    struct Failure {
        const char* name;
        int status;  // 0: the connection fails with `error`
        QByteArray type;
        QNetworkReply::NetworkError error;
        const char* reported;
    };
    const Failure failures[] = {
        {"unauthorized", 401, "application/json", QNetworkReply::NoError, "status 401"},
        {"hub down", 503, "text/plain", QNetworkReply::NoError, "status 503"},
        {"not an event stream", 200, "text/html", QNetworkReply::NoError, "content type text/html"},
        {"no connection", 0, "", QNetworkReply::ConnectionRefusedError, "no connection"},
        {"TLS refused", 0, "", QNetworkReply::SslHandshakeFailedError, "no connection"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        log = std::make_shared<FakeRequests>();
        errors.clear();
        events.clear();
        auto c = client();
        std::vector<long> delays;
        for (size_t i = 1; i <= 3; ++i) {
            FakeReply* reply = request(i);
            ASSERT_TRUE(reply);
            if (f.status == 0) {
                reply->breakOff(f.error);
            } else {
                reply->respond(f.status, f.type);
                reply->push("data: not an event\n\n");
                reply->end();
            }
            delays.push_back(reconnectDelay());
            EXPECT_TRUE(c->recovering());
            clock->advance(delays.back() - 1);
            EXPECT_EQ(log->replies.size(), i) << "nothing is sent before the wait is over";
            clock->advance(1);
        }
        EXPECT_EQ(delays, (std::vector<long>{3000, 6000, 12000}));
        ASSERT_EQ(errors.size(), 3);
        EXPECT_TRUE(errors[0].contains(QString::fromLatin1(f.reported))) << errors[0].toStdString();
        EXPECT_TRUE(events.empty());

        FakeReply* up = request(4);
        ASSERT_TRUE(up);
        up->respond(200);
        up->push("data: a\n\n");
        EXPECT_TRUE(c->recovering()) << "not yet a stream that stayed up";
        clock->advance(ReconnectionBackoff::kStableStreamMs);
        EXPECT_FALSE(c->recovering());
        up->end();
        EXPECT_EQ(reconnectDelay(), 3000) << "a stream that stayed up starts the waits again";
        EXPECT_EQ(events.size(), 1u);
        c->cancel();
        EXPECT_FALSE(c->recovering());
    }
}

// Before: a hub that refused the token was asked again with it at each
// wait, however long, and no one learned that the token was no good.
TEST_F(MercureHubClientTest, ARefusedTokenEndsTheClientOfAListenerThatTakesRefusals)
{
    struct Case {
        const char* name;
        int status;
        bool afterStream;  // refused when subscribing again after a stream
    };
    for (const Case& k : {Case{"unauthorized", 401, false}, Case{"forbidden", 403, false},
                          Case{"unauthorized after a stream", 401, true}}) {
        SCOPED_TRACE(k.name);
        log = std::make_shared<FakeRequests>();
        errors.clear();
        events.clear();
        std::vector<MercureHubClient::Refusal> refusals;
        MercureHubClientImpl::Reconnection reconnection;
        auto timer = std::make_unique<ManualOneShotTimer>(clock);
        reconnectTimer = timer.get();
        reconnection.timer = std::move(timer);
        reconnection.nowMs = [clock = clock] { return qint64(clock->now()); };
        auto c = std::make_shared<MercureHubClientImpl>(
            config, QSslConfiguration(), QString(), [this] { return std::make_unique<FakeNetwork>(log); },
            std::move(reconnection));
        c->listen([this](const RealTimeEvent& e) { events.push_back(e); },
                  [this](const QString& reason) { errors << reason; },
                  [&](const MercureHubClient::Refusal& r) { refusals.push_back(r); });
        size_t n = 1;
        if (k.afterStream) {
            FakeReply* up = request(n++);
            ASSERT_TRUE(up);
            up->respond(200);
            up->push("id: e1\ndata: a\n\n");
            up->end();
            reconnect();
        }
        FakeReply* refused = request(n);
        ASSERT_TRUE(refused);
        refused->respond(k.status, "application/json");
        refused->push("{\"message\":\"JWT Token not found\"}");
        refused->end();
        ASSERT_TRUE(waitUntil([&] { return !refusals.empty(); }));
        EXPECT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].status, k.status);
        EXPECT_EQ(c->wasAccepted(), k.afterStream);
        EXPECT_TRUE(errors.isEmpty()) << "a refusal is said once, as a refusal";
        EXPECT_FALSE(reconnectTimer->isActive()) << "the same token is not tried again";
        EXPECT_FALSE(c->recovering());
        clock->advance(ReconnectionBackoff::kMaximumDelayMs * 4);
        settle();
        EXPECT_EQ(log->replies.size(), n);
        EXPECT_EQ(c->lastEventId(), k.afterStream ? QStringLiteral("e1") : QString());
    }
}

// Qt reads no more than this ahead of the events handled, and reading goes
// on once they are: a flood arrives whole, in order.
TEST_F(MercureHubClientTest, TheStreamIsReadWithABoundedBuffer)
{
    auto c = client();
    FakeReply* reply = request(1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->readBufferSize(), MercureHubClientImpl::kReadBufferBytes);
    reply->respond(200);
    constexpr int kEvents = 5000;
    for (int i = 0; i < kEvents; ++i) reply->push("id: " + QByteArray::number(i) + "\ndata: " + QByteArray(100, 'x') + "\n\n");
    ASSERT_EQ(events.size(), size_t(kEvents));
    EXPECT_EQ(events.back().id, QString::number(kEvents - 1));
    c->cancel();
}

TEST_F(MercureHubClientTest, AnAddressOrTopicListThatCannotMakeARequestIsAnError)
{
    struct Bad {
        const char* name;
        QString hub;
        QStringList topics;
    };
    for (const Bad& b : {Bad{"no topic", "https://hub.test/.well-known/mercure", {}},
                         Bad{"not an address", "::not a url", {"t"}},
                         Bad{"no path", "https://hub.test", {"t"}},
                         Bad{"token in the clear", "http://hub.test/.well-known/mercure", {"t"}}}) {
        SCOPED_TRACE(b.name);
        config.mercureHub = b.hub;
        config.topics = b.topics;
        errors.clear();
        auto c = client();
        EXPECT_TRUE(errors.isEmpty()) << "reported on the event loop, not inside listen()";
        ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
        EXPECT_TRUE(log->replies.empty());
    }
}

TEST_F(MercureHubClientTest, CancelStopsDeliveryAndSubscribesNoMore)
{
    auto c = client();
    FakeReply* reply = request(1);
    reply->respond(200);
    reply->push("data: a\n\n");
    c->cancel();
    EXPECT_TRUE(reply == nullptr || reply->aborted);
    spinFor(20);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(log->replies.size(), 1u);
}

TEST_F(MercureHubClientTest, AListenerMayCancelTheClientWhileEventsAreBeingDelivered)
{
    std::shared_ptr<MercureHubClientImpl> c;
    c = std::make_shared<MercureHubClientImpl>(config, QSslConfiguration(), QString(),
                                               [this] { return std::make_unique<FakeNetwork>(log); });
    c->listen(
        [&](const RealTimeEvent& e) {
            events.push_back(e);
            c->cancel();
            c.reset();  // the last owner lets go inside the delivery
        },
        [](const QString&) {});
    FakeReply* reply = request(1);
    reply->respond(200);
    reply->push("data: a\n\ndata: b\n\n");
    EXPECT_EQ(events.size(), 1u);
    spinFor(20);
    EXPECT_EQ(log->replies.size(), 1u);
}

} // namespace
