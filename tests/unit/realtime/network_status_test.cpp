#include "data/network/network_quality_monitor_impl.h"
#include "data/network/network_status_handler_impl.h"
#include "support/fakes/fake_network_status_handler.h"
#include "support/wait.h"
#include "support/manual_timer.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// ---- network status ------------------------------------------------------

class FakeConnectivitySource : public ConnectivitySource {
public:
    std::optional<Kinds> current = Kinds{ConnectionKind::wifi};
    bool throws = false;
    std::function<void(const Kinds&)> onChanged;

    std::optional<Kinds> checkConnectivity() override
    {
        if (throws) throw std::runtime_error("platform error");
        return current;
    }
    void setOnChanged(std::function<void(const Kinds&)> f) override { onChanged = std::move(f); }
    void change(const Kinds& kinds) { onChanged(kinds); }
};

using K = ConnectionKind;

TEST(NetworkStatusHandlerTest, ConnectionKindsReduceToOneStatus)
{
    struct Case {
        std::optional<ConnectivitySource::Kinds> kinds;
        NetworkStatus status;
    };
    const Case cases[] = {
        {std::nullopt, NetworkStatus::none},
        {ConnectivitySource::Kinds{}, NetworkStatus::none},
        {ConnectivitySource::Kinds{K::none}, NetworkStatus::none},
        {ConnectivitySource::Kinds{K::vpn, K::wifi}, NetworkStatus::wifi},
        {ConnectivitySource::Kinds{K::ethernet, K::mobile}, NetworkStatus::mobile},
        {ConnectivitySource::Kinds{K::ethernet, K::vpn}, NetworkStatus::ethernet},
        {ConnectivitySource::Kinds{K::vpn}, NetworkStatus::other},
        {ConnectivitySource::Kinds{K::none, K::bluetooth}, NetworkStatus::other},
        {ConnectivitySource::Kinds{K::other}, NetworkStatus::other},
    };
    for (const Case& c : cases) EXPECT_EQ(NetworkStatusHandlerImpl::statusOf(c.kinds), c.status) << toString(c.status).toStdString();
}

TEST(NetworkStatusHandlerTest, OfflineUntilTheFirstCheckThenEveryCheckIsPublished)
{
    auto source = std::make_shared<FakeConnectivitySource>();
    NetworkStatusHandlerImpl handler(source);
    EXPECT_EQ(handler.currentStatus(), NetworkStatus::none);
    EXPECT_FALSE(handler.isOnline());
    EXPECT_FALSE(handler.networkStatusStream().hasValue());

    std::vector<NetworkStatus> seen;
    Subscription s = handler.networkStatusStream().listen([&](const NetworkStatus& v) { seen.push_back(v); });
    int done = 0;
    handler.initConnectivity([&] { ++done; });
    EXPECT_EQ(handler.currentStatus(), NetworkStatus::wifi) << "applied before initConnectivity returns";
    EXPECT_EQ(done, 0) << "done runs on the event loop";
    handler.initConnectivity([&] { ++done; });
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_EQ(seen, (std::vector<NetworkStatus>{NetworkStatus::wifi, NetworkStatus::wifi})) << "also when unchanged";

    source->throws = true;
    handler.initConnectivity();
    EXPECT_EQ(handler.currentStatus(), NetworkStatus::none) << "a platform error counts as no connection list";
}

TEST(NetworkStatusHandlerTest, PlatformChangesArePublishedUnlessTheListRepeats)
{
    auto source = std::make_shared<FakeConnectivitySource>();
    NetworkStatusHandlerImpl handler(source);
    std::vector<NetworkStatus> seen;
    Subscription s = handler.networkStatusStream().listen([&](const NetworkStatus& v) { seen.push_back(v); });

    source->change({K::wifi});
    source->change({K::wifi});       // the same list again: ignored
    source->change({K::wifi, K::vpn}); // another list, the same status: published again
    source->change({});
    source->change({K::ethernet});
    EXPECT_EQ(seen, (std::vector<NetworkStatus>{NetworkStatus::wifi, NetworkStatus::wifi, NetworkStatus::none,
                                                NetworkStatus::ethernet}));
    EXPECT_EQ(handler.currentStatus(), NetworkStatus::ethernet);
}

// ---- call quality --------------------------------------------------------

// Probes that wait until the test answers them.
class FakeProber : public ConnectivityProber {
public:
    struct Pending {
        QString url;
        std::function<void(std::optional<int>)> done;
    };
    std::deque<Pending> pending;
    QStringList urls;

    void probe(const QString& url, std::function<void(std::optional<int>)> done) override
    {
        urls << url;
        pending.push_back({url, std::move(done)});
    }
    // Answers the oldest probe (nothing: no answer).
    void answer(std::optional<int> ms)
    {
        ASSERT_FALSE(pending.empty()) << "no probe is waiting";
        auto p = std::move(pending.front());
        pending.pop_front();
        p.done(ms);
    }
    // Answers a whole sample of three probes with the same time.
    void sample(std::optional<int> ms)
    {
        for (int i = 0; i < 3; ++i) answer(ms);
    }
};

class NetworkQualityMonitorTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeNetworkStatusHandler> status = std::make_shared<FakeNetworkStatusHandler>();
    std::shared_ptr<FakeProber> prober = std::make_shared<FakeProber>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<NetworkQualityMonitorImpl> monitor;
    std::vector<NetworkQualityInfo> published;
    Subscription subscription;

    // `initial` absent: the handler has not checked yet (status none, nothing on its stream).
    void start(std::optional<NetworkStatus> initial)
    {
        if (initial) status->notify(*initial);
        monitor = std::make_unique<NetworkQualityMonitorImpl>(
            status, prober, QStringList{"https://a.test/generate_204", "https://b.test/generate_204"},
            std::make_unique<ManualOneShotTimer>(clock));
        monitor->start();
        subscription = monitor->qualityStream().listen([this](const NetworkQualityInfo& i) { published.push_back(i); });
        published.clear();  // the seed
    }
    // Runs the clock until the next measurement starts; answers how long that took.
    long untilNextProbe(long limit = 60000)
    {
        const long from = clock->now();
        while (prober->pending.empty() && clock->now() - from < limit) clock->advance(1);
        return clock->now() - from;
    }
    std::vector<NetworkQuality> qualities() const
    {
        std::vector<NetworkQuality> q;
        for (const auto& i : published) q.push_back(i.quality);
        return q;
    }
};

TEST_F(NetworkQualityMonitorTest, LatencyClassification)
{
    struct Case {
        std::optional<int> latency;
        NetworkQuality quality;
    };
    for (const Case& c : {Case{0, NetworkQuality::good}, Case{800, NetworkQuality::good},
                          Case{801, NetworkQuality::poor}, Case{2500, NetworkQuality::poor},
                          Case{2501, NetworkQuality::critical}, Case{std::nullopt, NetworkQuality::critical}})
        EXPECT_EQ(NetworkQualityMonitorImpl::classify(c.latency), c.quality) << c.latency.value_or(-1);
}

TEST_F(NetworkQualityMonitorTest, StartsWithQualityNoneAndItsText)
{
    start(NetworkStatus::wifi);
    EXPECT_EQ(monitor->currentQuality(), NetworkQualityInfo{});
    EXPECT_EQ(monitor->currentQuality().toString(),
              QStringLiteral("NetworkQualityInfo(quality: NetworkQuality.none, type: NetworkStatus.none, latency: ? ms)"));
    EXPECT_EQ((NetworkQualityInfo{NetworkQuality::poor, NetworkStatus::ethernet, 1200}.toString()),
              QStringLiteral("NetworkQualityInfo(quality: NetworkQuality.poor, type: NetworkStatus.ethernet, latency: 1200 ms)"));
}

TEST_F(NetworkQualityMonitorTest, ThreeProbesInSequenceAveragedOverThoseThatAnswered)
{
    start(NetworkStatus::wifi);
    EXPECT_EQ(untilNextProbe(), 8000);
    prober->answer(100);
    prober->answer(std::nullopt);
    prober->answer(201);
    EXPECT_EQ(prober->urls,
              (QStringList{"https://a.test/generate_204", "https://b.test/generate_204", "https://a.test/generate_204"}));
    EXPECT_TRUE(published.empty()) << "the first sample is not published";
    untilNextProbe();
    prober->answer(100);
    prober->answer(std::nullopt);
    prober->answer(201);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], (NetworkQualityInfo{NetworkQuality::good, NetworkStatus::wifi, 150}));
}

TEST_F(NetworkQualityMonitorTest, PublishingSequenceAndSpacing)
{
    start(NetworkStatus::wifi);
    EXPECT_EQ(untilNextProbe(), 8000) << "8 s while the quality is not good";
    prober->sample(50);  // first sample: skipped
    EXPECT_EQ(untilNextProbe(), 8000);
    prober->sample(50);
    EXPECT_EQ(qualities(), std::vector<NetworkQuality>{NetworkQuality::good});
    EXPECT_EQ(untilNextProbe(), 15000) << "15 s while it is good";

    prober->sample(1500);  // one bad sample: not published
    EXPECT_EQ(qualities().size(), 1u);
    EXPECT_EQ(untilNextProbe(), 15000) << "the quality last published is still good";
    prober->sample(std::nullopt);  // the second in a row: published
    EXPECT_EQ(qualities(), (std::vector<NetworkQuality>{NetworkQuality::good, NetworkQuality::critical}));
    EXPECT_EQ(published.back().latency, std::nullopt);
    EXPECT_EQ(untilNextProbe(), 8000);
    prober->sample(3000);  // and every further one
    EXPECT_EQ(qualities().back(), NetworkQuality::critical);
    untilNextProbe();
    prober->sample(200);
    untilNextProbe();
    prober->sample(900);  // a single bad one between good ones
    untilNextProbe();
    prober->sample(300);
    EXPECT_EQ(qualities(), (std::vector<NetworkQuality>{NetworkQuality::good, NetworkQuality::critical,
                                                         NetworkQuality::critical, NetworkQuality::good,
                                                         NetworkQuality::good}));
}

TEST_F(NetworkQualityMonitorTest, OfflineStopsMeasuringAndANewKindMeasuresAtOnce)
{
    start(NetworkStatus::wifi);
    untilNextProbe();
    prober->sample(50);
    untilNextProbe();
    prober->sample(50);
    ASSERT_EQ(qualities().size(), 1u);

    status->notify(NetworkStatus::none);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published.back(), (NetworkQualityInfo{NetworkQuality::none, NetworkStatus::none, std::nullopt}));
    EXPECT_EQ(untilNextProbe(600000), 600000) << "no probe while offline";

    status->notify(NetworkStatus::ethernet);
    EXPECT_EQ(prober->pending.size(), 1u) << "measured at once";
    prober->sample(60);
    EXPECT_EQ(published.size(), 2u) << "the first sample on the new kind is not published";
    untilNextProbe();
    prober->sample(60);
    EXPECT_EQ(published.back(), (NetworkQualityInfo{NetworkQuality::good, NetworkStatus::ethernet, 60}));
}

TEST_F(NetworkQualityMonitorTest, TheSameKindAgainChangesNothing)
{
    start(NetworkStatus::wifi);
    status->notify(NetworkStatus::wifi);
    EXPECT_TRUE(prober->pending.empty());
    EXPECT_EQ(untilNextProbe(), 8000) << "the schedule was not touched";
}

TEST_F(NetworkQualityMonitorTest, ABadSampleCountRestartsOnANewKind)
{
    start(NetworkStatus::wifi);
    untilNextProbe();
    prober->sample(50);
    untilNextProbe();
    prober->sample(std::nullopt);  // one bad sample counted
    status->notify(NetworkStatus::mobile);
    prober->sample(std::nullopt);  // first on the new kind: skipped
    untilNextProbe();
    prober->sample(std::nullopt);  // the first bad one counted on this kind
    EXPECT_TRUE(published.empty());
    untilNextProbe();
    prober->sample(std::nullopt);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].type, NetworkStatus::mobile);
}

TEST_F(NetworkQualityMonitorTest, StartedOfflineItProbesNothingUntilAConnectionComes)
{
    for (const auto initial : {std::optional<NetworkStatus>(), std::optional(NetworkStatus::none)}) {
        SCOPED_TRACE(initial ? "offline" : "not checked yet");
        status = std::make_shared<FakeNetworkStatusHandler>();
        prober->pending.clear();
        start(initial);
        clock->advance(8000);
        EXPECT_TRUE(prober->pending.empty());
        EXPECT_EQ(monitor->currentQuality(), NetworkQualityInfo{});
        EXPECT_EQ(untilNextProbe(600000), 600000);
        status->notify(NetworkStatus::wifi);
        EXPECT_EQ(prober->pending.size(), 1u) << "a connection is measured at once";
    }
}

TEST_F(NetworkQualityMonitorTest, AMeasurementUnderWayStillCompletesAfterAStatusChange)
{
    start(NetworkStatus::wifi);
    untilNextProbe();
    prober->sample(50);
    untilNextProbe();
    prober->answer(50);  // a measurement under way...
    status->notify(NetworkStatus::none);
    prober->answer(50);
    prober->answer(50);  // ...completes and schedules the next one, which finds the computer offline
    clock->advance(15000);
    EXPECT_EQ(published.back().quality, NetworkQuality::none);
    EXPECT_EQ(untilNextProbe(600000), 600000);
}

TEST_F(NetworkQualityMonitorTest, ProbesAnsweredAfterTheMonitorIsGoneAreDropped)
{
    start(NetworkStatus::wifi);
    untilNextProbe();
    auto late = std::move(prober->pending.front());
    prober->pending.clear();
    monitor.reset();
    late.done(10);  // must not touch the destroyed monitor
    SUCCEED();
}

} // namespace
