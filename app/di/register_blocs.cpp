#include "di/injector.h"

#include "app_bloc.h"
#include "sip/sip_call_manager.h"
#include "domain/repository/call_repository.h"
#include "ui/base/audio/audio_download_bloc.h"
#include "ui/base/audio/audio_player_bloc.h"
#include "ui/base/audio/qt_audio_player.h"
// Sign-in
#include "access/access_manager.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "ui/forgot_password/forgot_password_bloc.h"
#include "ui/login/login_bloc.h"
#include "ui/splash/splash_bloc.h"
#include "ui/verification_number/verification_code_bloc.h"
#include "ui/verification_number/verification_number_bloc.h"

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

    // The recording and voicemail player and its save view.
    registerFactory<AudioPlayerBloC>([](Injector& i) {
        return std::make_shared<AudioPlayerBloC>(i.getDependency<CallRepository>(), std::make_unique<QtAudioPlayer>());
    });
    registerFactory<AudioDownloadBloC>([](Injector& i) {
        return std::make_shared<AudioDownloadBloC>(i.getDependency<CallRepository>(), i.getLogger());
    });

    // Sign-in: splash decision, sign-in and second factor, password reset.
    registerFactory<SplashBloC>([](Injector& i) {
        return std::make_shared<SplashBloC>(i.getDependency<UserRepository>(), i.getDependency<ConfigsRepository>(),
                                            i.getLogger());
    });
    registerFactory<LoginBloC>([](Injector& i) {
        return std::make_shared<LoginBloC>(i.getDependency<UserRepository>(), i.getLogger(),
                                           i.getDependency<ConfigsRepository>(), i.getDependency<AccessManager>());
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
}
