#pragma once

#include <memory>

class AudioDeviceEngine;
class AudioTestEngine;
class MediaSessionFactoryImpl;
class PlatformAudioPlayer;
class SoundPlayer;
struct MediaConfig;

// What the media module (libQuorvixMediaModule: the GStreamer media engine
// and Qt Multimedia) hands the application library: one factory per
// implementation. Module and application are built together, so the C++
// types cross the boundary as they are; `abi` guards against a stale module.
struct MediaModuleFactories {
    static constexpr int kAbi = 2;
    int abi = kAbi;
    std::shared_ptr<MediaSessionFactoryImpl> (*mediaSessionFactory)(const MediaConfig& config) = nullptr;
    std::unique_ptr<SoundPlayer> (*soundPlayer)() = nullptr;
    std::unique_ptr<PlatformAudioPlayer> (*audioPlayer)() = nullptr;
    std::shared_ptr<AudioDeviceEngine> (*audioDeviceEngine)() = nullptr;
    std::shared_ptr<AudioTestEngine> (*audioTestEngine)() = nullptr;
    // Sets up GStreamer (once per process, any thread): run by the preload so
    // the first call finds it done.
    void (*warmUp)() = nullptr;
};

// The module's one exported entry.
#define QUORVIX_MEDIA_MODULE_ENTRY "quorvixMediaModuleFactories"
extern "C" {
using QuorvixMediaModuleEntry = const MediaModuleFactories* (*)();
}
