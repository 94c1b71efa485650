#include "data/mercure_rt/mercure_rt_manager_impl.h"
#include "data/network/network_quality_monitor_impl.h"
#include "data/network/network_status_handler_impl.h"
#include "fcm/fcm_manager_impl.h"
#include "support/registry_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(RealtimeRegistryTest, TheMonitorsAndManagersAreLazySingletonsOfTheRegistry)
{
    RegistryScope scope(true);
    Injector& injector = scope.injector();
    auto monitor = injector.getDependency<NetworkQualityMonitor>();
    EXPECT_NE(dynamic_cast<NetworkQualityMonitorImpl*>(monitor.get()), nullptr);
    EXPECT_EQ(monitor->currentQuality(), NetworkQualityInfo{});
    EXPECT_NE(dynamic_cast<NetworkStatusHandlerImpl*>(injector.getDependency<NetworkStatusHandler>().get()), nullptr);
    EXPECT_EQ(injector.getDependency<NetworkQualityMonitor>(), monitor);

    auto realtime = injector.getDependency<MercureRTManager>();
    EXPECT_NE(dynamic_cast<MercureRTManagerImpl*>(realtime.get()), nullptr);
    EXPECT_EQ(injector.getDependency<MercureRTManager>(), realtime);
    auto push = injector.getDependency<FCMManager>();
    EXPECT_NE(dynamic_cast<FCMManagerImpl*>(push.get()), nullptr);
    EXPECT_EQ(injector.getDependency<FCMManager>(), push);
}

} // namespace
