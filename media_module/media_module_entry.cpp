// The one entry of the media module: factories for the implementations that
// need GStreamer or Qt Multimedia.

#include "media/media_module_factories.h"
#include "platform/media/gst_runtime.h"
#include "platform/media/media_session_factory_impl.h"
#include "sip/desktop/audio_device_engine_impl.h"
#include "sip/desktop/audio_test_engine_impl.h"
#include "sip/desktop/qt_sound_player.h"
#include "ui/base/audio/qt_audio_player.h"

namespace {

const MediaModuleFactories kFactories = [] {
    MediaModuleFactories f;
    f.mediaSessionFactory = [](const MediaConfig& config) -> std::shared_ptr<MediaSessionFactory> {
        return std::make_shared<MediaSessionFactoryImpl>(config);
    };
    f.setSampleRateSource = [](MediaSessionFactory& factory, std::function<int()> source) {
        static_cast<MediaSessionFactoryImpl&>(factory).setSampleRateSource(std::move(source));
    };
    f.setDeviceSource = [](MediaSessionFactory& factory, std::function<QPair<QString, QString>()> source) {
        static_cast<MediaSessionFactoryImpl&>(factory).setDeviceSource(std::move(source));
    };
    f.soundPlayer = [] () -> std::unique_ptr<SoundPlayer> { return std::make_unique<QtSoundPlayer>(); };
    f.audioPlayer = [] () -> std::unique_ptr<PlatformAudioPlayer> { return std::make_unique<QtAudioPlayer>(); };
    f.audioDeviceEngine = [] () -> std::shared_ptr<AudioDeviceEngine> { return std::make_shared<AudioDeviceEngineImpl>(); };
    f.audioTestEngine = [] () -> std::shared_ptr<AudioTestEngine> { return std::make_shared<AudioTestEngineImpl>(); };
    f.warmUp = &GstRuntime::ensureInitialised;
    return f;
}();

} // namespace

extern "C" __attribute__((visibility("default"))) const MediaModuleFactories* quorvixMediaModuleFactories()
{
    return &kFactories;
}
