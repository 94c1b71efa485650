#include "di/injector.h"

#include "access/access_manager_impl.h"
#include "access/device_permission_manager.h"
#include "data/api/base_api.h"
#include "data/api/billing_api_impl.h"
#include "data/api/call_api_impl.h"
#include "data/api/contact_history_api_impl.h"
#include "data/api/fax_api_impl.h"
#include "data/api/message_api_impl.h"
#include "data/api/quorvix_contact_api_impl.h"
#include "data/api/settings_api_impl.h"
#include "data/api/user_api_impl.h"
#include "data/api/voice_mail_api_impl.h"
#include "data/dao/account_records.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao.h"
#include "data/dao/call_dao_impl.h"
#include "data/dao/configuration_dao_impl.h"
#include "data/dao/fax_dao_impl.h"
#include "data/dao/message_dao_impl.h"
#include "data/dao/quorvix_contact_dao_impl.h"
#include "data/dao/token_dao_impl.h"
#include "data/dao/user_dao_impl.h"
#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "data/mercure_rt/mercure_rt_manager_impl.h"
#include "data/network/network_handler.h"
#include "data/network/network_quality_monitor.h"
#include "data/network/network_status_handler.h"
#include "data/repositories_impl/billing_repository_impl.h"
#include "data/repositories_impl/call_repository_ls_impl.h"
#include "data/repositories_impl/configuration_repository_impl.h"
#include "data/repositories_impl/contact_history_repository_impl.h"
#include "data/repositories_impl/fax_repository_ls_impl.h"
#include "data/repositories_impl/message_repository_ls_impl.h"
#include "data/repositories_impl/quorvix_contact_repository_ls_impl.h"
#include "data/repositories_impl/user_repository_ls_impl.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/message_repository.h"
#include "di/service_settings.h"
#include "fcm/desktop_push_messaging_service.h"
#include "fcm/fcm_manager.h"
#include "fcm/fcm_manager_impl.h"
#include "media/lazy_media_session_factory.h"
#include "ui/media_manager/media_manager_impl.h"
#include "sip/desktop/desktop_audio_devices.h"
#include "sip/desktop/desktop_call_services_impl.h"
#include "sip/sip_call_manager_desktop_noop.h"
#include "sip/sip_call_manager_impl.h"
#include "sip/sip_stack_agent_impl.h"
#include "sip/sip_ua_helper.h"
#include "ui/call/disa_call/disa_call_manager_impl.h"
#include "ui/message/avatar_photos_impl.h"
#include "utils/contact_utils_impl.h"
#include "utils/logger.h"
#include "utils/one_shot_timer_impl.h"

void Injector::registerProd()
{
    registerSingleton<NetworkHandler>([](Injector& i) {
        auto tokenDao = i.getDependency<TokenDao>();
        auto logger = i.getDependency<Logger>();
        // The TLS configuration is built at the first request: the system's
        // authorities may still be loading off the main thread at start-up.
        return std::make_shared<NetworkHandler>(
            tokenDao, logger, i.apiBaseUrl,
            NetworkHandler::SslSource([] { return ServiceSettings::current().sslConfiguration(); }));
    });
    // Profile photos of the conversation rows: another host, the same trust.
    registerSingleton<AvatarPhotos>([](Injector&) {
        return std::make_shared<AvatarPhotosImpl>(
            AvatarPhotosImpl::SslSource([] { return ServiceSettings::current().sslConfiguration(); }));
    });
    // Message attachments: fetched once into the signed-in account's folder.
    registerSingleton<MediaManager>([](Injector& i) {
        return std::make_shared<MediaManagerImpl>(
            MediaManagerImpl::accountKeyOf(i.getDependency<UserDao>()),
            MediaManagerImpl::SslSource([] { return ServiceSettings::current().sslConfiguration(); }));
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
        MercureRTManagerImpl::Refusals refusals;
        // A refused subscription asks the service by entering the current
        // domain again, which renews the token when it can, stores the
        // real-time configuration of now, and raises the sign-out when the
        // session is gone. The user repository is itself built from this
        // manager: looked up at each use.
        refusals.sessionCheck = [](std::function<void(bool)> answer) {
            const auto users = Injector::currentOptional<UserRepository>();
            if (!users) {
                answer(false);
                return;
            }
            users->refreshTokenInfo([answer](Result<std::optional<Token>> result) {
                answer(result.isSuccess() && result.value().has_value());
            });
        };
        return std::make_shared<MercureRTManagerImpl>(
            userDao, i.getLogger(),
            [](const RealTimeConfiguration& config, const QString& lastEventId) {
                return std::make_shared<MercureHubClientImpl>(config, ServiceSettings::current().sslConfiguration(),
                                                              lastEventId);
            },
            std::make_unique<OneShotTimerImpl>(), std::move(refusals));
    });
    // Call media: relay entries and authorities of the service settings (the
    // QUORVIX_CONFIG override included); turns: entries get their TLS tunnel
    // when the media engine is loaded, at the first call.
    registerSingleton<LazyMediaSessionFactory>(
        [](Injector&) { return std::make_shared<LazyMediaSessionFactory>(ServiceSettings::current().mediaConfig()); });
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
        n.faxRepository = i.getOptionalDependency<FaxRepository>();
        n.billingRepository = i.getOptionalDependency<BillingRepository>();
        n.networkStatus = i.getOptionalDependency<NetworkStatusHandler>();
        n.realTime = i.getOptionalDependency<MercureRTManager>();
        n.configurationDao = i.getDependency<ConfigurationDao>();
        n.cacheDatabase = i.getDependency<BaseDAO>();
        n.accountRecords = std::make_shared<AccountRecords>(n.cacheDatabase);
        return std::make_shared<UserRepositoryLSImpl>(i.getDependency<UserAPI>(), i.getDependency<TokenDao>(),
                                                      i.getDependency<UserDao>(), i.getLogger(), std::move(n));
    });
    registerSingleton<MediaSessionFactory>([](Injector& i) { return i.getDependency<LazyMediaSessionFactory>(); });
    // The SIP wrapper on our user agent; each call's capture rate follows the
    // network quality at the call's set-up.
    registerSingleton<SipUAHelper>([](Injector& i) {
        auto media = i.getDependency<LazyMediaSessionFactory>();
        auto quality = i.getDependency<NetworkQualityMonitor>();
        auto helper = std::make_shared<SipUAHelper>(
            std::make_unique<SipStackAgentImpl>(media),
            [quality] { return quality->currentQuality().quality == NetworkQuality::good; },
            ServiceSettings::current().extraCaCertificates);
        std::weak_ptr<SipUAHelper> weak = helper;
        media->setSampleRateSource([weak] {
            const auto h = weak.lock();
            return h ? h->captureSampleRate() : 8000;
        });
        // The chosen microphone and output, applied before every call and answer.
        helper->setAudioDevicesStep([](std::function<void()> done) {
            DesktopAudioDevices::instance().applySaved(std::move(done));
        });
        media->setDeviceSource([] {
            const DesktopAudioDevices& devices = DesktopAudioDevices::instance();
            return qMakePair(devices.appliedInput(), devices.appliedOutput());
        });
        return helper;
    });
    // The user repository is looked up at each computation, not held.
    registerSingleton<AccessManager>([](Injector&) { return std::make_shared<AccessManagerImpl>(); });

    // Fax and billing.
    registerSingleton<FaxDAO>([](Injector& i) { return std::make_shared<FaxDAOImpl>(i.getDependency<BaseDAO>()); });
    registerSingleton<FaxApi>([](Injector& i) {
        auto network = i.getDependency<NetworkHandler>();
        auto baseApi = i.getDependency<BaseApi>();
        return std::make_shared<FaxApiImpl>(network, baseApi);
    });
    registerSingleton<BillingApi>([](Injector& i) {
        auto network = i.getDependency<NetworkHandler>();
        auto baseApi = i.getDependency<BaseApi>();
        return std::make_shared<BillingApiImpl>(network, baseApi);
    });
    registerSingleton<FaxRepository>([](Injector& i) {
        auto userDao = i.getDependency<UserDao>();
        auto faxApi = i.getDependency<FaxApi>();
        auto logger = i.getDependency<Logger>();
        auto networkStatus = i.getDependency<NetworkStatusHandler>();
        auto faxDao = i.getDependency<FaxDAO>();
        return std::make_shared<FaxRepositoryLSImpl>(userDao, faxApi, logger, networkStatus, faxDao);
    });
    // The access manager is looked up at every use, not held.
    registerSingleton<BillingRepository>([](Injector& i) {
        auto billingApi = i.getDependency<BillingApi>();
        auto logger = i.getDependency<Logger>();
        auto networkStatus = i.getDependency<NetworkStatusHandler>();
        auto userDao = i.getDependency<UserDao>();
        return std::make_shared<BillingRepositoryImpl>(billingApi, logger, networkStatus, userDao);
    });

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

    // The desktop call services the call manager drives (notification, card,
    // ringtone, call waiting, audio test).
    registerSingleton<DesktopCallServices>([](Injector&) { return std::make_shared<DesktopCallServicesImpl>(); });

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

    // The call manager: registration, recovery and calls over the SIP wrapper.
    // The switch selects the do-nothing variant instead; it stays off.
    constexpr bool kDesktopNoopCallManager = false;
    if constexpr (kDesktopNoopCallManager) {
        registerSingleton<SipCallManager>([](Injector&) { return std::make_shared<SipCallManagerDesktopNoop>(); });
    } else {
        registerSingleton<SipCallManager>([](Injector& i) { return SipCallManagerImpl::fromRegistry(i); });
    }

    // The cellular call request (calls in cellular calling mode).
    registerSingleton<DisaCallManager>(
        [](Injector& i) { return std::make_shared<DisaCallManagerImpl>(i.getDependency<CallRepository>()); });

    // Conversations and messages.
    registerSingleton<MessageAPI>([](Injector& i) {
        return std::make_shared<MessageAPIImpl>(i.getDependency<NetworkHandler>(), i.getDependency<BaseApi>(),
                                                i.conversationsBaseUrl);
    });
    registerSingleton<MessageDAO>([](Injector& i) { return std::make_shared<MessageDAOImpl>(i.getDependency<BaseDAO>()); });
    // The access flags are looked up at each use.
    registerSingleton<MessageRepository>([](Injector& i) {
        return std::make_shared<MessageRepositoryLSImpl>(i.getDependency<MessageAPI>(), i.getDependency<UserDao>(),
                                                         i.getLogger(), i.getDependency<MessageDAO>(),
                                                         i.getDependency<NetworkStatusHandler>(),
                                                         i.getDependency<TokenDao>());
    });
}
