#include "di/injector.h"

#include "access/access_manager_impl.h"
#include "data/api/base_api.h"
#include "data/api/settings_api_impl.h"
#include "data/api/user_api_impl.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao.h"
#include "data/dao/configuration_dao_impl.h"
#include "data/dao/token_dao_impl.h"
#include "data/dao/user_dao_impl.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "data/network/network_handler.h"
#include "data/network/network_status_handler.h"
#include "data/repositories_impl/configuration_repository_impl.h"
#include "data/repositories_impl/user_repository_ls_impl.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/message_repository.h"
#include "fcm/fcm_manager.h"
#include "di/service_settings.h"
#include "platform/media/media_session_factory_impl.h"
#include "utils/logger.h"

void Injector::registerProd()
{
    registerSingleton<NetworkHandler>([](Injector& i) {
        auto tokenDao = i.getDependency<TokenDao>();
        auto logger = i.getDependency<Logger>();
        return std::make_shared<NetworkHandler>(tokenDao, logger, i.apiBaseUrl,
                                                ServiceSettings::current().sslConfiguration());
    });
    registerSingleton<BaseDAO>([](Injector&) { return std::make_shared<BaseDAOImpl>(); });
    registerSingleton<TokenDao>([](Injector&) { return std::make_shared<TokenDaoImpl>(); });
    registerSingleton<UserDao>([](Injector&) { return std::make_shared<UserDaoImpl>(); });
    registerSingleton<UserAPI>([](Injector& i) {
        auto network = i.getDependency<NetworkHandler>();
        auto baseApi = i.getDependency<BaseApi>();
        auto tokenDao = i.getDependency<TokenDao>();
        return std::make_shared<UserAPIImpl>(network, baseApi, tokenDao, i.authBaseUrl);
    });
    // Call media: relay entries and authorities of the service settings (the
    // QUORVIX_CONFIG override included); turns: entries get their TLS tunnel here.
    registerSingleton<MediaSessionFactory>(
        [](Injector&) { return std::make_shared<MediaSessionFactoryImpl>(ServiceSettings::current().mediaConfig()); });
    // User and configuration repositories. A side that has no registration in
    // this build is left out: its caches have nothing to clear.
    registerSingleton<SettingsApi>([](Injector& i) {
        return std::make_shared<SettingsApiImpl>(i.getDependency<NetworkHandler>(), i.getDependency<BaseApi>());
    });
    registerSingleton<ConfigurationDao>([](Injector& i) { return std::make_shared<ConfigurationDaoImpl>(i.getLogger()); });
    registerSingleton<ConfigsRepository>([](Injector& i) {
        return std::make_shared<ConfigurationRepositoryImpl>(
            i.getDependency<ConfigurationDao>(), i.getOptionalDependency<CallDao>(), i.getDependency<BaseDAO>(),
            i.getDependency<SettingsApi>(), i.getLogger(), i.getOptionalDependency<NetworkStatusHandler>());
    });
    registerSingleton<UserRepository>([](Injector& i) {
        UserRepositoryLSImpl::Neighbours n;
        n.fcmManager = i.getOptionalDependency<FCMManager>();
        n.messageRepository = i.getOptionalDependency<MessageRepository>();
        n.callRepository = i.getOptionalDependency<CallRepository>();
        n.networkStatus = i.getOptionalDependency<NetworkStatusHandler>();
        n.realTime = i.getOptionalDependency<MercureRTManager>();
        n.configurationDao = i.getDependency<ConfigurationDao>();
        n.cacheDatabase = i.getDependency<BaseDAO>();
        return std::make_shared<UserRepositoryLSImpl>(i.getDependency<UserAPI>(), i.getDependency<TokenDao>(),
                                                      i.getDependency<UserDao>(), i.getLogger(), std::move(n));
    });
    // The user repository is looked up at each computation, not held.
    registerSingleton<AccessManager>([](Injector&) { return std::make_shared<AccessManagerImpl>(); });
}
