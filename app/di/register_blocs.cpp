#include "di/injector.h"

#include "app_bloc.h"
#include "sip/sip_call_manager.h"
#include "domain/repository/call_repository.h"
// Sign-in
#include "access/access_manager.h"
#include "access/device_permission_manager.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "ui/forgot_password/forgot_password_bloc.h"
#include "ui/login/login_bloc.h"
#include "ui/splash/splash_bloc.h"
#include "ui/verification_number/verification_code_bloc.h"
#include "ui/verification_number/verification_number_bloc.h"
#include "ui/base/audio/audio_download_bloc.h"
#include "ui/base/audio/audio_player_bloc.h"
#include "media/lazy_audio_player.h"
// Call views
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/call/sip_call/sip_connecting_indicator_bloc.h"
// Calls page
#include "access/device_permission_manager.h"
#include "ui/call/disa_call/disa_call_manager.h"
#include "ui/call_history/call_bloc.h"
#include "ui/call_history/voice_mail_bloc.h"
// Home shell
#include "data/global_status/global_status.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "data/network/network_quality_monitor.h"
#include "data/network/network_status_handler.h"
#include "domain/repository/billing_repository.h"
#include "domain/repository/message_repository.h"
#include "fcm/fcm_manager.h"
#include "ui/home/home_bloc.h"
#include "utils/contact_utils.h"
// Contacts
#include "domain/repository/quorvix_contact_repository.h"
#include "domain/repository/contact_history_repository.h"
#include "ui/contacts/call_contacts_bloc.h"
#include "ui/contacts/contact_detail_bloc.h"
#include "ui/contacts/new_quorvix_contact_bloc.h"
#include "ui/contacts/number_info_bloc.h"
#include "utils/contact_utils.h"
#include "ui/contacts/update_quorvix_contact_bloc.h"
// Conversations
#include "ui/message/conversation/conversation_bloc.h"
#include "ui/message/message_bloc.h"
#include "ui/message/message_template/message_template_bloc.h"
// Settings: call reports and security
#include "local_biometrics_auth/local_biometrics_auth.h"
#include "ui/settings/call_report/call_report_bloc.h"
#include "ui/settings/security/biometric_auth_config_bloc.h"
#include "ui/settings/security/security_config_bloc.h"
// Settings
#include "ui/settings/change_business_number_bloc.h"
#include "ui/settings/change_sms_config_number_bloc.h"
#include "ui/settings/do_not_disturb_switch.h"
#include "ui/settings/notification_settings_bloc.h"
#include "ui/settings/settings_bloc.h"
#include "ui/media_manager/media_bloc.h"
#include "ui/media_manager/media_manager.h"
#include "ui/media_manager/photo_view_bloc.h"
#include "ui/fax/edit_fax_configuration_bloc.h"
#include "ui/fax/fax_bloc.h"
#include "ui/fax/new_fax_bloc.h"
#include "ui/fax/resend_fax_bloc.h"
#include "domain/repository/fax_repository.h"
// Billing
#include "ui/billing/billing_bloc.h"
#include "ui/billing/new_payment/payment_bloc.h"
#include "ui/billing/new_payment_method/new_payment_method_bloc.h"
// Settings: calling mode and call forwarding
#include "ui/settings/call_forwarding/call_forwarding_bloc.h"
#include "ui/settings/calling_mode/calling_mode_bloc.h"

void Injector::registerBloCs()
{
    registerFactory<AppBloC>([](Injector& i) {
        // The call manager is registered with the telephony layer; until a
        // build carries it (and every service it is built from) the root view
        // runs without one.
        std::shared_ptr<SipCallManager> callManager;
        try {
            if (i.isRegistered<SipCallManager>()) callManager = i.getDependency<SipCallManager>();
        } catch (const InjectorError&) {
        }
        return std::make_shared<AppBloC>(callManager);
    });

    // Sign-in: splash decision, sign-in and second factor, password reset.
    registerFactory<SplashBloC>([](Injector& i) {
        return std::make_shared<SplashBloC>(i.getDependency<UserRepository>(), i.getDependency<ConfigsRepository>(),
                                            i.getLogger());
    });
    registerFactory<LoginBloC>([](Injector& i) {
        return std::make_shared<LoginBloC>(i.getDependency<UserRepository>(), i.getLogger(),
                                           i.getDependency<ConfigsRepository>(), i.getDependency<AccessManager>(),
                                           // The registry that is current when the sign-in completes.
                                           &Injector::currentOptional<SipCallManager>);
    });
    registerFactory<ForgotPasswordBloC>(
        [](Injector& i) { return std::make_shared<ForgotPasswordBloC>(i.getDependency<UserRepository>()); });
    // Phone-number verification (cellular calling).
    registerFactory<VerificationNumberBloC>([](Injector& i) {
        return std::make_shared<VerificationNumberBloC>(i.getDependency<CallRepository>(), i.getLogger());
    });
    registerFactory<VerificationCodeBloC>([](Injector& i) {
        return std::make_shared<VerificationCodeBloC>(i.getDependency<CallRepository>(), i.getLogger());
    });

    // The recording and voicemail player and its save view.
    registerFactory<AudioPlayerBloC>([](Injector& i) {
        return std::make_shared<AudioPlayerBloC>(i.getDependency<CallRepository>(), std::make_unique<LazyAudioPlayer>());
    });
    registerFactory<AudioDownloadBloC>([](Injector& i) {
        return std::make_shared<AudioDownloadBloC>(i.getDependency<CallRepository>(), i.getLogger());
    });

    // Attachment tiles and the photo viewer.
    registerFactory<MediaBloC>([](Injector& i) { return std::make_shared<MediaBloC>(i.getDependency<MediaManager>()); });
    registerFactory<PhotoViewBloc>([](Injector&) { return std::make_shared<PhotoViewBloc>(); });

    // Call views: the call-screen controller (softphone panel) and the
    // registration indicator behind the status chips.
    registerFactory<SipBloC>([](Injector& i) { return std::make_shared<SipBloC>(i.getDependency<SipCallManager>()); });
    registerFactory<SipConnectingIndicatorBloC>([](Injector& i) {
        return std::make_shared<SipConnectingIndicatorBloC>(
            i.getDependency<CallRepository>(), i.getDependency<ConfigsRepository>(),
            i.getDependency<SipCallManager>(), i.getDependency<GlobalStatus>());
    });
    // The calls page: recent calls and voicemail. Without a registered
    // cellular-call request a cellular call shows the internal error. Every
    // list that could not load loads again once the service answers.
    registerFactory<CallBloC>([](Injector& i) {
        auto bloc = std::make_shared<CallBloC>(i.getDependency<CallRepository>(), i.getLogger(),
                                               i.getOptionalDependency<DisaCallManager>(),
                                               i.getDependency<AccessManager>(), i.getDependency<ConfigsRepository>(),
                                               i.getDependency<DevicePermissionManager>());
        bloc->reloadWhenServiceAnswers(i.getOptionalDependency<NetworkQualityMonitor>());
        return bloc;
    });
    registerFactory<VoiceMailBloC>([](Injector& i) {
        auto bloc = std::make_shared<VoiceMailBloC>(
            i.getDependency<CallRepository>(), i.getLogger(), i.getOptionalDependency<DisaCallManager>(),
            i.getDependency<AccessManager>(), i.getDependency<ConfigsRepository>(),
            i.getDependency<DevicePermissionManager>());
        bloc->reloadWhenServiceAnswers(i.getOptionalDependency<NetworkQualityMonitor>());
        return bloc;
    });

    // Home shell.
    registerFactory<HomeBloC>([](Injector& i) {
        return std::make_shared<HomeBloC>(
            i.getDependency<MercureRTManager>(), i.getDependency<CallRepository>(), i.getLogger(),
            i.getDependency<AccessManager>(), i.getDependency<ContactUtils>(), i.getDependency<UserRepository>(),
            i.getDependency<MessageRepository>(), i.getDependency<FCMManager>(), i.getDependency<ConfigsRepository>(),
            i.getDependency<SipCallManager>(), i.getDependency<NetworkStatusHandler>(),
            i.getDependency<DevicePermissionManager>(), i.getDependency<BillingRepository>(),
            i.getDependency<GlobalStatus>(), i.getDependency<NetworkQualityMonitor>());
    });

    // Contacts: the contacts page, a number's history, the contact detail
    // page and the new and edit forms.
    registerFactory<CallContactsBloC>([](Injector& i) {
        auto bloc = std::make_shared<CallContactsBloC>(
            i.getLogger(), i.getDependency<QuorvixContactRepository>(), i.getOptionalDependency<DisaCallManager>(),
            i.getDependency<ContactUtils>(), i.getDependency<CallRepository>(), i.getDependency<AccessManager>(),
            i.getDependency<ConfigsRepository>(), i.getDependency<DevicePermissionManager>());
        bloc->reloadWhenServiceAnswers(i.getOptionalDependency<NetworkQualityMonitor>());
        return bloc;
    });
    registerFactory<NumberInfoBloC>([](Injector& i) {
        return std::make_shared<NumberInfoBloC>(
            i.getDependency<CallRepository>(), i.getLogger(), i.getDependency<AccessManager>(),
            i.getDependency<ContactHistoryRepository>(), i.getDependency<ConfigsRepository>(),
            i.getOptionalDependency<DisaCallManager>(), i.getDependency<DevicePermissionManager>());
    });
    registerFactory<ContactDetailBloC>([](Injector& i) {
        return std::make_shared<ContactDetailBloC>(
            i.getDependency<CallRepository>(), i.getLogger(), i.getOptionalDependency<DisaCallManager>(),
            i.getDependency<AccessManager>(), i.getDependency<ConfigsRepository>(),
            i.getDependency<DevicePermissionManager>());
    });
    registerFactory<NewQuorvixContactBloC>([](Injector& i) {
        return std::make_shared<NewQuorvixContactBloC>(i.getDependency<QuorvixContactRepository>(), i.getLogger());
    });
    registerFactory<UpdateQuorvixContactBloC>([](Injector& i) {
        return std::make_shared<UpdateQuorvixContactBloC>(i.getLogger(), i.getDependency<QuorvixContactRepository>());
    });

    // Conversations: the conversation list. Without a registered
    // cellular-call request a cellular call shows the internal error.
    registerFactory<MessageBloC>([](Injector& i) {
        auto bloc = std::make_shared<MessageBloC>(
            i.getDependency<MessageRepository>(), i.getLogger(), i.getDependency<MercureRTManager>(),
            i.getDependency<AccessManager>(), i.getDependency<CallRepository>(),
            i.getOptionalDependency<DisaCallManager>(), i.getDependency<ConfigsRepository>(),
            i.getDependency<GlobalStatus>(), i.getDependency<DevicePermissionManager>());
        bloc->reloadWhenServiceAnswers(i.getOptionalDependency<NetworkQualityMonitor>());
        return bloc;
    });

    // Settings: call reports and security. The biometric set-up controller
    // has no screen in this build.
    registerFactory<CallReportBloC>([](Injector& i) {
        return std::make_shared<CallReportBloC>(i.getDependency<CallRepository>(), i.getLogger());
    });
    registerFactory<SecurityConfigBloC>([](Injector& i) {
        return std::make_shared<SecurityConfigBloC>(i.getLogger(), i.getDependency<UserRepository>());
    });
    registerFactory<BiometricAuthConfigBloC>([](Injector& i) {
        return std::make_shared<BiometricAuthConfigBloC>(i.getDependency<LocalBiometricsAuth>(), i.getLogger(),
                                                         i.getDependency<UserRepository>());
    });

    // Settings: the settings page, notification settings and the two
    // business-number pickers. Do-not-disturb goes one way from both pages.
    const auto doNotDisturb = [](Injector& i) {
        return std::make_shared<DoNotDisturbSwitch>(i.getDependency<ConfigsRepository>(),
                                                    i.getDependency<GlobalStatus>(),
                                                    &Injector::currentOptional<SipCallManager>);
    };
    registerFactory<SettingsBloC>([doNotDisturb](Injector& i) {
        return std::make_shared<SettingsBloC>(
            i.getDependency<UserRepository>(), i.getDependency<CallRepository>(), i.getLogger(),
            i.getDependency<AccessManager>(), i.getDependency<ConfigsRepository>(),
            i.getDependency<BillingRepository>(), i.getDependency<DevicePermissionManager>(),
            i.getDependency<QuorvixContactRepository>(), doNotDisturb(i), &Injector::currentOptional<SipCallManager>);
    });
    registerFactory<NotificationSettingsBloC>([doNotDisturb](Injector& i) {
        return std::make_shared<NotificationSettingsBloC>(i.getDependency<UserRepository>(),
                                                          i.getDependency<ConfigsRepository>(), i.getLogger(),
                                                          doNotDisturb(i));
    });
    registerFactory<ChangeBusinessNumberBloC>([](Injector& i) {
        return std::make_shared<ChangeBusinessNumberBloC>(i.getDependency<CallRepository>(), i.getLogger());
    });
    registerFactory<ChangeSMSConfigNumberBloC>([](Injector& i) {
        return std::make_shared<ChangeSMSConfigNumberBloC>(i.getDependency<CallRepository>(),
                                                           i.getDependency<MessageRepository>(), i.getLogger());
    });
    registerFactory<MessageTemplateBloc>([](Injector& i) {
        return std::make_shared<MessageTemplateBloc>(i.getDependency<MessageRepository>(), i.getLogger());
    });
    // One open conversation.
    registerFactory<ConversationBloC>([](Injector& i) {
        return std::make_shared<ConversationBloC>(
            i.getDependency<MessageRepository>(), i.getLogger(), i.getDependency<CallRepository>(),
            i.getDependency<MercureRTManager>(), i.getDependency<ConfigsRepository>(),
            i.getOptionalDependency<DisaCallManager>(), i.getDependency<AccessManager>(),
            i.getDependency<ContactUtils>(), i.getDependency<DevicePermissionManager>());
    });
    // Fax: the fax page, its line edit form, New fax and Resend.
    registerFactory<FaxBloC>([](Injector& i) {
        auto bloc = std::make_shared<FaxBloC>(i.getDependency<FaxRepository>(), i.getLogger(),
                                              i.getDependency<GlobalStatus>());
        bloc->reloadWhenServiceAnswers(i.getOptionalDependency<NetworkQualityMonitor>());
        return bloc;
    });
    registerFactory<EditFaxConfigurationBloC>([](Injector& i) {
        return std::make_shared<EditFaxConfigurationBloC>(i.getLogger(), i.getDependency<FaxRepository>());
    });
    registerFactory<NewFaxBloC>([](Injector& i) {
        return std::make_shared<NewFaxBloC>(i.getDependency<FaxRepository>(), i.getLogger());
    });
    registerFactory<ResendFaxBloC>([](Injector& i) {
        return std::make_shared<ResendFaxBloC>(i.getDependency<FaxRepository>(), i.getLogger());
    });
    // Billing: the billing page, paying an invoice, adding a card.
    registerFactory<BillingBloC>([](Injector& i) {
        auto bloc = std::make_shared<BillingBloC>(i.getDependency<BillingRepository>(), i.getLogger());
        bloc->reloadWhenServiceAnswers(i.getOptionalDependency<NetworkQualityMonitor>());
        return bloc;
    });
    registerFactory<PaymentBloC>([](Injector& i) {
        return std::make_shared<PaymentBloC>(i.getLogger(), i.getDependency<BillingRepository>());
    });
    registerFactory<NewPaymentMethodBloC>(
        [](Injector& i) { return std::make_shared<NewPaymentMethodBloC>(i.getDependency<BillingRepository>()); });
    // Settings: calling mode and call forwarding.
    registerFactory<CallingModeBloC>([](Injector& i) {
        return std::make_shared<CallingModeBloC>(i.getDependency<ConfigsRepository>(), i.getLogger(),
                                                 i.getDependency<CallRepository>(), i.getDependency<AccessManager>(),
                                                 i.getDependency<SipCallManager>());
    });
    registerFactory<CallForwardingBloC>([](Injector& i) {
        return std::make_shared<CallForwardingBloC>(i.getDependency<CallRepository>(), i.getLogger());
    });
}
