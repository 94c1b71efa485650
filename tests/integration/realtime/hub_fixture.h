#pragma once

#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "integration/rest/service_fixture.h"
#include "support/manual_timer.h"

// A signed-in account's real-time configuration narrowed to a topic of the
// test alone, and hub clients whose waits before they subscribe again run on
// a clock the test moves.
class HubFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
        ASSERT_TRUE(login.realTimeConfiguration);
        config = *login.realTimeConfiguration;
        useNewTopic();
    }

    // A topic of this test alone, of the kind the client keeps.
    void useNewTopic()
    {
        topic = QStringLiteral("https://quorvix.test/messages/") + marker();
        config.topics = QStringList{topic};
    }

    // A hub client on the service; `random` gives the stretch of its waits
    // (the process's randomness when empty).
    std::shared_ptr<MercureHubClientImpl> makeClient(const RealTimeConfiguration& c, const QString& lastEventId,
                                                     std::function<double()> random = {})
    {
        MercureHubClientImpl::Reconnection reconnection;
        auto timer = std::make_unique<ManualOneShotTimer>(clock);
        reconnectTimer = timer.get();
        reconnection.timer = std::move(timer);
        reconnection.nowMs = [clock = clock] { return qint64(clock->now()); };
        reconnection.random = std::move(random);
        return std::make_shared<MercureHubClientImpl>(c, tls, lastEventId, MercureHubClientImpl::NetworkFactory(),
                                                      std::move(reconnection));
    }

    // The subscription requests the hub received for the topic, oldest first.
    QJsonArray subscriptions()
    {
        QJsonArray out;
        for (const QJsonValue& r : requestsWith(topic)) {
            if (r[QStringLiteral("raw_path")].toString() == QLatin1String("/.well-known/mercure")) out.append(r);
        }
        return out;
    }

    // The wait the latest client chose before it subscribes again.
    long plannedWait()
    {
        EXPECT_TRUE(waitUntil([&] { return reconnectTimer && reconnectTimer->isActive(); }))
            << "the client plans no new subscription";
        return reconnectTimer && reconnectTimer->isActive() ? reconnectTimer->remainingMs() : -1;
    }

    RealTimeConfiguration config;
    QString topic;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualOneShotTimer* reconnectTimer = nullptr;  // of the latest client
};
