#pragma once

#include "private_service.h"

#include "data/network/http_connectivity_prober.h"
#include "data/network/network_quality_monitor_impl.h"
#include "di/service_settings.h"
#include "integration/rest/signed_in_app.h"
#include "support/fakes/fake_network_status_handler.h"
#include "support/manual_timer.h"
#include "support/test_conditions.h"
#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/home/home_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The application's own registry and stores against a service of the test's
// own (PrivateService), signed in with the demo account, and the real home
// shell in a navigator. The call-quality monitor is the real one, its
// connectivity checks asking that service; only its clock is the test's:
// sample() takes one measurement.
class ServiceReturnTest : public ::testing::Test {
protected:
    static constexpr int kNetworkMs = 20000;
    // The probes' time-out: a stopped service refuses at once.
    static constexpr int kProbeTimeoutMs = 3000;

    void SetUp() override
    {
        QUORVIX_NEEDS(!qEnvironmentVariableIsEmpty("QUORVIX_TEST_RUN_DIR") &&
                          !qEnvironmentVariableIsEmpty("QUORVIX_TEST_SERVICE_CONFIG"),
                      "the local test peers (tests/peers/with-peers): their certificates and CA");
    }

    void TearDown() override
    {
        app.close(navigator);
        if (service) service->stop();
    }

    // Starts the test's service; with `keepsState` its sessions outlive a
    // restart.
    ::testing::AssertionResult startService(bool keepsState)
    {
        service = std::make_unique<PrivateService>(keepsState);
        return restartService();
    }
    ::testing::AssertionResult restartService()
    {
        QString error;
        if (!service->start(&error)) return ::testing::AssertionFailure() << error.toStdString();
        return ::testing::AssertionSuccess();
    }

    // The production registry with every base address on the test's service,
    // signed in (the demo account unless told) as the sign-in page leaves it,
    // but with VoIP off: no registration on the shared Kamailio.
    ::testing::AssertionResult signIn(const char* email = kDemoEmail, const char* password = kDemoPassword,
                                      const char* code = nullptr)
    {
        const QString url = service->url();
        const auto prepare = [this, url](Injector& injector) {
            injector.apiBaseUrl = url + QStringLiteral("/main");
            injector.authBaseUrl = url + QStringLiteral("/auth");
            injector.callsBaseUrl = url + QStringLiteral("/calls");
            injector.conversationsBaseUrl = url + QStringLiteral("/conversations");
            injector.replaceSingletonForTesting<NetworkQualityMonitor>([this, url](Injector&) {
                auto timer = std::make_unique<ManualOneShotTimer>(clock);
                probeTimer = timer.get();
                const QString check = url + QStringLiteral("/generate_204");
                auto monitor = std::make_shared<NetworkQualityMonitorImpl>(
                    std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::wifi),
                    std::make_shared<HttpConnectivityProber>(ServiceSettings::current().sslConfiguration(),
                                                             kProbeTimeoutMs),
                    QStringList{check, check}, std::move(timer));
                monitor->start();
                return monitor;
            });
        };
        const ::testing::AssertionResult signedIn = app.signIn(email, password, kNetworkMs, prepare, code);
        if (!signedIn) return signedIn;
        app.injector().getDependency<ConfigsRepository>()->setSIPCallConfig(false);
        // The monitor is built (and starts measuring) with its first user.
        app.injector().getDependency<NetworkQualityMonitor>();
        return ::testing::AssertionSuccess();
    }

    // One measurement of the monitor: its timer falls due, the probes run,
    // and the next measurement is scheduled.
    ::testing::AssertionResult sample()
    {
        if (!probeTimer || !probeTimer->isActive()) return ::testing::AssertionFailure() << "no measurement pending";
        clock->advance(NetworkQualityMonitorImpl::kGoodIntervalMs);
        if (!waitUntil([&] { return probeTimer->isActive(); }, kNetworkMs))
            return ::testing::AssertionFailure() << "the measurement did not end";
        return ::testing::AssertionSuccess();
    }

    // The home shell, shown.
    void openHome()
    {
        home = new HomePage();
        navigator.resize(1280, 800);
        navigator.push(home);
        navigator.show();
        ASSERT_TRUE(waitUntil([&] { return home->isWired(); }, kNetworkMs));
    }

    std::unique_ptr<PrivateService> service;
    SignedInApp app;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualOneShotTimer* probeTimer = nullptr;
    AppNavigator navigator;
    HomePage* home = nullptr;
};
