#include "data/network/http_connectivity_prober.h"
#include "data/network/network_quality_monitor_impl.h"
#include "integration/rest/service_fixture.h"
#include "support/fakes/fake_network_status_handler.h"
#include "support/manual_timer.h"

namespace {

// The probes against the local service's connectivity check, whose delay and
// failure each test sets for an address of its own (?scope=).
class ConnectivityCheckTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        scope = marker();
        url = serviceUrl + QStringLiteral("/generate_204?scope=") + scope;
    }

    void setCheck(const QJsonObject& how)
    {
        QJsonObject body = how;
        body[QStringLiteral("scope")] = scope;
        controlCall("POST", ApiRoute("/_test/connectivity"), body);
    }

    std::optional<int> probeOnce(HttpConnectivityProber& prober)
    {
        bool done = false;
        std::optional<int> result;
        prober.probe(url, [&](std::optional<int> ms) {
            result = ms;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return result;
    }

    QString scope;
    QString url;
};

TEST_F(ConnectivityCheckTest, AProbeTimesAHeadRequestOnAConnectionOfItsOwn)
{
    HttpConnectivityProber prober(tls);
    setCheck({{QStringLiteral("delay_ms"), 150}});
    const std::optional<int> ms = probeOnce(prober);
    ASSERT_TRUE(ms);
    EXPECT_GE(*ms, 150);
    probeOnce(prober);
    const QJsonArray requests = requestsWith(scope);
    ASSERT_EQ(requests.size(), 2);
    for (const QJsonValue& r : requests) {
        EXPECT_EQ(r[QStringLiteral("method")].toString(), QStringLiteral("HEAD"));
        EXPECT_EQ(r[QStringLiteral("headers")][QStringLiteral("Connection")].toString(), QStringLiteral("close"));
    }
}

TEST_F(ConnectivityCheckTest, ServerErrorsDroppedConnectionsAndTimeOutsAreNoAnswer)
{
    struct Case {
        const char* name;
        QJsonObject how;
        bool answers;
    };
    const Case cases[] = {
        {"404 still answers", {{QStringLiteral("status"), 404}}, true},
        {"499 still answers", {{QStringLiteral("status"), 499}}, true},
        {"500", {{QStringLiteral("status"), 500}}, false},
        {"503", {{QStringLiteral("status"), 503}}, false},
        {"connection closed without an answer", {{QStringLiteral("drop"), true}}, false},
        {"slower than the time-out", {{QStringLiteral("delay_ms"), 1500}}, false},
    };
    HttpConnectivityProber prober(tls, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCheck(c.how);
        EXPECT_EQ(probeOnce(prober).has_value(), c.answers);
    }
}

TEST_F(ConnectivityCheckTest, AnUntrustedCertificateIsNoAnswer)
{
    HttpConnectivityProber prober(QSslConfiguration::defaultConfiguration());  // without the test authority
    EXPECT_FALSE(probeOnce(prober));
}

TEST_F(ConnectivityCheckTest, TheMonitorPublishesWhatTheCheckAddressesAnswer)
{
    auto status = std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::ethernet);
    status->notify(NetworkStatus::ethernet);
    auto clock = std::make_shared<ManualClock>();
    auto timer = std::make_unique<ManualOneShotTimer>(clock);
    ManualOneShotTimer* const schedule = timer.get();
    NetworkQualityMonitorImpl monitor(status, std::make_shared<HttpConnectivityProber>(tls, 400), {url, url},
                                      std::move(timer));
    monitor.start();
    std::vector<NetworkQualityInfo> published;
    Subscription s = monitor.qualityStream().listen([&](const NetworkQualityInfo& i) { published.push_back(i); });
    published.clear();
    // One measurement: the timer fires, three probes go out, and the next
    // measurement is scheduled once they are answered.
    auto nextSample = [&] {
        clock->advance(monitor.currentQuality().quality == NetworkQuality::good ? 15000 : 8000);
        ASSERT_FALSE(schedule->isActive());
        ASSERT_TRUE(waitUntil([&] { return schedule->isActive(); }));
    };

    nextSample();  // not published
    nextSample();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].quality, NetworkQuality::good);
    EXPECT_EQ(published[0].type, NetworkStatus::ethernet);
    ASSERT_TRUE(published[0].latency);

    EXPECT_EQ(requestsWith(scope).size(), 6);
    setCheck({{QStringLiteral("status"), 503}});
    nextSample();
    EXPECT_EQ(published.size(), 1u) << "one bad sample is not published";
    nextSample();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1], (NetworkQualityInfo{NetworkQuality::critical, NetworkStatus::ethernet, std::nullopt}));
}

} // namespace
