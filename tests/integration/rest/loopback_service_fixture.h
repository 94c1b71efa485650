#pragma once

#include "data/api/base_api.h"
#include "data/global_status/global_status.h"
#include "data/network/network_handler.h"
#include "service_fixture.h"
#include "support/fakes/memory_token_dao.h"
#include "support/loopback_https_server.h"
#include "support/time_scale.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The REST stack against a service on 127.0.0.1 that answers as each test
// sets `answer`, hostile answers included (unlike the shared test service,
// which follows the real service). A token is stored.
class LoopbackServiceFixture : public ::testing::Test {
protected:
    using Answer = LoopbackHttpsServer::Answer;
    using Request = LoopbackHttpsServer::Request;

    void SetUp() override
    {
        const LoopbackHttpsTrust& trust = LoopbackHttpsTrust::shared();
        ASSERT_TRUE(trust.error.isEmpty()) << trust.error.toStdString();
        service = std::make_unique<LoopbackHttpsServer>(QHostAddress::LocalHost, trust.certificate, trust.key,
                                                        [this](const Request& r) { return answer(r); });
        ASSERT_TRUE(service->listening());
        tokens->token = Token{QStringLiteral("secret-access"), QStringLiteral("secret-refresh")};
        network = std::make_shared<NetworkHandler>(tokens, logger, service->origin(), trust.client);
        baseApi = std::make_shared<BaseApi>(tokens, network, std::make_shared<GlobalStatus>(), service->origin(), [] {
            return std::optional<DeviceIdentity>(DeviceIdentity{QStringLiteral("device"), QStringLiteral("{}")});
        });
    }

    static Answer json(const QByteArray& body) { return Answer{200, {{"Content-Type", "application/json"}}, body}; }

    // Calls `call(ok, fail)` and waits for its outcome: a value or an error.
    template <class T, class Call>
    std::pair<std::optional<T>, std::optional<AppError>> run(Call call)
    {
        std::optional<T> value;
        std::optional<AppError> error;
        call([&](T v) { value = std::move(v); }, [&](const AppError& e) { error = e; });
        EXPECT_TRUE(waitUntil([&] { return value || error; }, scaledMs(30000)));
        return {std::move(value), std::move(error)};
    }

    std::function<Answer(const Request&)> answer = [](const Request&) { return json("{}"); };
    std::unique_ptr<LoopbackHttpsServer> service;
    std::shared_ptr<MemoryTokenDao> tokens = std::make_shared<MemoryTokenDao>();
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
    std::shared_ptr<NetworkHandler> network;
    std::shared_ptr<BaseApi> baseApi;
};
