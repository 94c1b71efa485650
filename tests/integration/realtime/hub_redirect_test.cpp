#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "support/loopback_https_server.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using Answer = LoopbackHttpsServer::Answer;
using Request = LoopbackHttpsServer::Request;

// A hub on 127.0.0.1 that redirects its subscription, and another address
// (127.0.0.2) that would take any subscription.
class HubRedirectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const LoopbackHttpsTrust& trust = LoopbackHttpsTrust::shared();
        ASSERT_TRUE(trust.error.isEmpty()) << trust.error.toStdString();
        elsewhere = std::make_unique<LoopbackHttpsServer>(QHostAddress(QStringLiteral("127.0.0.2")), trust.certificate,
                                                          trust.key, [](const Request&) { return stream(); });
        hub = std::make_unique<LoopbackHttpsServer>(QHostAddress::LocalHost, trust.certificate, trust.key,
                                                    [this](const Request& r) {
                                                        if (r.target.startsWith("/moved")) return stream();
                                                        return Answer{redirectStatus,
                                                                      {{"Location", location.toUtf8()},
                                                                       {"Content-Length", "0"}},
                                                                      {}};
                                                    });
        ASSERT_TRUE(elsewhere->listening() && hub->listening());
        config.mercureHub = hub->origin() + QStringLiteral("/.well-known/mercure");
        config.token = QStringLiteral("secret-subscriber-token");
        config.topics = {QStringLiteral("https://quorvix.test/messages/1")};
        client = std::make_shared<MercureHubClientImpl>(config, trust.client);
    }

    void TearDown() override
    {
        if (client) client->cancel();
    }

    static Answer stream()
    {
        Answer a{200, {{"Content-Type", "text/event-stream"}}, "id: 1\nevent: message\ndata: hello\n\n"};
        a.hold = true;
        return a;
    }

    void listen()
    {
        client->listen([this](const RealTimeEvent& e) { events.push_back(e); },
                       [this](const QString& reason) { error = reason; });
    }

    int redirectStatus = 302;
    QString location;
    RealTimeConfiguration config;
    std::unique_ptr<LoopbackHttpsServer> elsewhere;
    std::unique_ptr<LoopbackHttpsServer> hub;
    std::shared_ptr<MercureHubClientImpl> client;
    std::vector<RealTimeEvent> events;
    std::optional<QString> error;
};

TEST_F(HubRedirectTest, ARedirectToAnotherAddressEndsTheSubscriptionAndSendsNoToken)
{
    for (const int status : {302, 307}) {
        SCOPED_TRACE(status);
        redirectStatus = status;
        location = elsewhere->origin() + QStringLiteral("/.well-known/mercure?topic=x");
        error.reset();
        client = std::make_shared<MercureHubClientImpl>(config, LoopbackHttpsTrust::shared().client);
        listen();
        ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
        EXPECT_EQ(*error, QStringLiteral("the hub redirected to another origin"));
        EXPECT_EQ(elsewhere->connections(), 0);
        EXPECT_TRUE(elsewhere->requests().isEmpty());
        EXPECT_TRUE(events.empty());
    }
    ASSERT_EQ(hub->requests().size(), 2);
    EXPECT_EQ(hub->requests()[0].headers.value("authorization"), "Bearer secret-subscriber-token");
}

TEST_F(HubRedirectTest, ARedirectWithinTheHubsOriginIsFollowed)
{
    location = QStringLiteral("/moved");
    listen();
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); })) << error.value_or(QString()).toStdString();
    EXPECT_EQ(events[0].data, QStringLiteral("hello"));
    EXPECT_FALSE(error);
    ASSERT_EQ(hub->requests().size(), 2);
    EXPECT_EQ(hub->requests()[1].headers.value("authorization"), "Bearer secret-subscriber-token");
}

} // namespace
