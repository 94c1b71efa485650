#include "di/injector.h"

#include "access/access_manager_impl.h"
#include "access/device_permission_manager.h"
#include "data/api/base_api.h"
#include "data/api/call_api_impl.h"
#include "data/api/voice_mail_api_impl.h"
#include "data/api/contact_history_api_impl.h"
#include "data/api/quorvix_contact_api_impl.h"
#include "data/api/user_api_impl.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao_impl.h"
#include "data/dao/quorvix_contact_dao_impl.h"
#include "data/dao/token_dao_impl.h"
#include "data/dao/user_dao_impl.h"
#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "data/mercure_rt/mercure_rt_manager_impl.h"
#include "data/network/network_handler.h"
#include "data/network/network_status_handler.h"
#include "data/repositories_impl/call_repository_ls_impl.h"
#include "data/repositories_impl/contact_history_repository_impl.h"
#include "data/repositories_impl/quorvix_contact_repository_ls_impl.h"
#include "di/service_settings.h"
#include "fcm/desktop_push_messaging_service.h"
#include "fcm/fcm_manager_impl.h"
#include "platform/media/media_session_factory_impl.h"
#include "utils/contact_utils_impl.h"
#include "utils/logger.h"
#include "utils/one_shot_timer_impl.h"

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
    // Real-time hub and push token.
    registerSingleton<FCMManager>([](Injector& i) {
        auto userApi = i.getDependency<UserAPI>();
        return std::make_shared<FCMManagerImpl>(userApi, i.getLogger(),
                                                [] { return std::make_shared<DesktopPushMessagingService>(); });
    });
    registerSingleton<MercureRTManager>([](Injector& i) {
        auto userDao = i.getDependency<UserDao>();
        const QSslConfiguration ssl = ServiceSettings::current().sslConfiguration();
        return std::make_shared<MercureRTManagerImpl>(
            userDao, i.getLogger(),
            [ssl](const RealTimeConfiguration& config, const QString& lastEventId) {
                return std::make_shared<MercureHubClientImpl>(config, ssl, lastEventId);
            },
            std::make_unique<OneShotTimerImpl>());
    });
    // Call media: relay entries and authorities of the service settings (the
    // QUORVIX_CONFIG override included); turns: entries get their TLS tunnel here.
    registerSingleton<MediaSessionFactory>(
        [](Injector&) { return std::make_shared<MediaSessionFactoryImpl>(ServiceSettings::current().mediaConfig()); });
    // The user repository is looked up at each computation, not held.
    registerSingleton<AccessManager>([](Injector&) { return std::make_shared<AccessManagerImpl>(); });

    // Business contacts, the caller-name lookup and a number's history.
    registerSingleton<QuorvixContactDAO>(
        [](Injector& i) { return std::make_shared<QuorvixContactDAOImpl>(i.getDependency<BaseDAO>()); });
    registerSingleton<QuorvixContactAPI>([](Injector& i) {
        return std::make_shared<QuorvixContactAPIImpl>(i.getDependency<BaseApi>(), i.getDependency<NetworkHandler>());
    });
    registerSingleton<ContactHistoryApi>([](Injector& i) {
        return std::make_shared<ContactHistoryApiImpl>(i.getDependency<BaseApi>(), i.getDependency<NetworkHandler>());
    });
    registerSingleton<QuorvixContactRepository>([](Injector& i) {
        return std::make_shared<QuorvixContactRepositoryLSImpl>(
            i.getDependency<QuorvixContactAPI>(), i.getLogger(), i.getDependency<UserDao>(),
            i.getDependency<NetworkStatusHandler>(), i.getDependency<QuorvixContactDAO>());
    });
    registerSingleton<ContactHistoryRepository>([](Injector& i) {
        return std::make_shared<ContactHistoryRepositoryImpl>(i.getLogger(), i.getDependency<NetworkStatusHandler>(),
                                                              i.getDependency<ContactHistoryApi>());
    });
    registerSingleton<ContactUtils>([](Injector& i) {
        return std::make_shared<ContactUtilsImpl>(i.getDependency<QuorvixContactRepository>(),
                                                  i.getDependency<DevicePermissionManager>(), i.getLogger());
    });

    // Call history, voicemail, numbers, recordings and the outgoing-call request.
    registerSingleton<CallApi>([](Injector& i) {
        return std::make_shared<CallApiImpl>(i.getDependency<NetworkHandler>(), i.getDependency<BaseApi>(),
                                             i.callsBaseUrl, i.conversationsBaseUrl);
    });
    registerSingleton<VoiceMailApi>([](Injector& i) {
        return std::make_shared<VoiceMailApiImpl>(i.getDependency<NetworkHandler>(), i.getDependency<BaseApi>());
    });
    registerSingleton<CallDao>([](Injector& i) { return std::make_shared<CallDaoImpl>(i.getDependency<BaseDAO>()); });
    registerSingleton<CallRepository>([](Injector& i) {
        return std::make_shared<CallRepositoryLSImpl>(i.getDependency<CallApi>(), i.getLogger(),
                                                      i.getDependency<UserDao>(), i.getDependency<CallDao>(),
                                                      i.getDependency<VoiceMailApi>(),
                                                      i.getDependency<NetworkStatusHandler>());
    });
}
