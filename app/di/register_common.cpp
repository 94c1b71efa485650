#include "di/injector.h"

#include "data/api/base_api.h"
#include "data/dao/token_dao.h"
#include "data/global_status/global_status.h"
#include "data/network/device_identity_reader.h"
#include "data/network/network_handler.h"
#include "utils/logger_impl.h"

void Injector::registerCommon()
{
    registerSingleton<Logger>([](Injector&) { return std::make_shared<LoggerImpl>(); });
    registerSingleton<GlobalStatus>([](Injector&) { return std::make_shared<GlobalStatus>(); });
    registerSingleton<BaseApi>([](Injector& i) {
        auto tokenDao = i.getDependency<TokenDao>();
        auto network = i.getDependency<NetworkHandler>();
        auto globalStatus = i.getDependency<GlobalStatus>();
        return std::make_shared<BaseApi>(tokenDao, network, globalStatus, i.authBaseUrl, &readDeviceIdentity);
    });
}
