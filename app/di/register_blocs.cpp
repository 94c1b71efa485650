#include "di/injector.h"

#include "app_bloc.h"
#include "sip/sip_call_manager.h"
#include "domain/repository/call_repository.h"
#include "ui/base/audio/audio_download_bloc.h"
#include "ui/base/audio/audio_player_bloc.h"
#include "ui/base/audio/qt_audio_player.h"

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
}
