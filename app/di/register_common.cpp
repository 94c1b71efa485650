#include "di/injector.h"

#include "access/device_permission_manager_impl.h"
#include "data/dao/user_dao.h"
#include "data/global_status/global_status.h"
#include "local_biometrics_auth/local_biometrics_auth_impl.h"
#include "utils/logger_impl.h"

void Injector::registerCommon()
{
    registerSingleton<Logger>([](Injector&) { return std::make_shared<LoggerImpl>(); });
    registerSingleton<DevicePermissionManager>([](Injector& i) {
        i.getLogger();  // resolved, not kept
        return std::make_shared<DevicePermissionManagerImpl>();
    });
    registerSingleton<GlobalStatus>([](Injector&) { return std::make_shared<GlobalStatus>(); });
    registerSingleton<LocalBiometricsAuth>([](Injector& i) {
        return std::make_shared<LocalBiometricsAuthImpl>(i.getLogger(), i.getDependency<UserDao>());
    });
}
