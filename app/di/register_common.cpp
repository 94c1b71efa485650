/*
 * Tells the injector how to build the logger, device permissions, network status and quality, the
 * global status, the base API and local biometrics. Each lambda pulls what it needs from the
 * injector when it runs. Some of those types, such as TokenDao, UserDao and NetworkHandler, are
 * registered in registerProd, so both sets must be in place before BaseApi or LocalBiometricsAuth
 * is resolved.
 */
#include "di/injector.h"

#include "access/device_permission_manager_impl.h"
#include "data/api/base_api.h"
#include "data/dao/token_dao.h"
#include "data/dao/user_dao.h"
#include "data/global_status/global_status.h"
#include "data/network/device_identity_reader.h"
#include "data/network/http_connectivity_prober.h"
#include "data/network/network_handler.h"
#include "data/network/network_quality_monitor_impl.h"
#include "data/network/network_status_handler_impl.h"
#include "data/network/qt_connectivity_source.h"
#include "di/service_settings.h"
#include "local_biometrics_auth/local_biometrics_auth_impl.h"
#include "utils/logger_impl.h"
#include "utils/one_shot_timer_impl.h"

void Injector::registerCommon()
{
    registerSingleton<Logger>([](Injector&) { return std::make_shared<LoggerImpl>(); });
    registerSingleton<DevicePermissionManager>([](Injector& i) {
        i.getLogger();  // resolved, not kept
        return std::make_shared<DevicePermissionManagerImpl>();
    });
    // Network status and call quality; the quality probe starts as soon as
    // the monitor is built.
    registerSingleton<NetworkStatusHandler>(
        [](Injector&) { return std::make_shared<NetworkStatusHandlerImpl>(std::make_shared<QtConnectivitySource>()); });
    registerSingleton<NetworkQualityMonitor>([](Injector& i) {
        // The check addresses are read here, when the monitor is built, while the TLS
        // configuration goes in as a callable, so building the monitor does not by itself build
        // that configuration.
        const ServiceSettings& settings = ServiceSettings::current();
        auto monitor = std::make_shared<NetworkQualityMonitorImpl>(
            i.getDependency<NetworkStatusHandler>(),
            std::make_shared<HttpConnectivityProber>(
                HttpConnectivityProber::SslSource([] { return ServiceSettings::current().sslConfiguration(); })),
            settings.connectivityCheckUrls,
            std::make_unique<OneShotTimerImpl>());
        // Started before it is returned, so whoever resolves the monitor first also sets it
        // running and needs no start call of its own.
        monitor->start();
        return monitor;
    });
    registerSingleton<GlobalStatus>([](Injector&) { return std::make_shared<GlobalStatus>(); });
    registerSingleton<BaseApi>([](Injector& i) {
        auto tokenDao = i.getDependency<TokenDao>();
        auto network = i.getDependency<NetworkHandler>();
        auto globalStatus = i.getDependency<GlobalStatus>();
        // The authentication address is taken from the injector when this lambda runs, so it must
        // be set before BaseApi is first resolved.
        return std::make_shared<BaseApi>(tokenDao, network, globalStatus, i.authBaseUrl, &readDeviceIdentity);
    });
    registerSingleton<LocalBiometricsAuth>([](Injector& i) {
        return std::make_shared<LocalBiometricsAuthImpl>(i.getLogger(), i.getDependency<UserDao>());
    });
}
