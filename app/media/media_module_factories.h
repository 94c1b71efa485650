#pragma once

#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class AudioDeviceEngine;
class AudioTestEngine;
class MediaSessionFactory;
class PlatformAudioPlayer;
class SoundPlayer;
struct MediaConfig;

// What the media module (libQuorvixMediaModule: the GStreamer media engine
// and Qt Multimedia) hands the application library: one factory per
// implementation. Module and application are built together, so the C++
// types cross the boundary as they are; `abi` guards against a stale module.
struct MediaModuleFactories {
    static constexpr int kAbi = 1;
    int abi = kAbi;
    std::shared_ptr<MediaSessionFactory> (*mediaSessionFactory)(const MediaConfig& config,
                                                                 std::function<int()> sampleRate,
                                                                 std::function<QPair<QString, QString>()> devices) =
        nullptr;
    std::unique_ptr<SoundPlayer> (*soundPlayer)() = nullptr;
    std::unique_ptr<PlatformAudioPlayer> (*audioPlayer)() = nullptr;
    std::shared_ptr<AudioDeviceEngine> (*audioDeviceEngine)() = nullptr;
    std::shared_ptr<AudioTestEngine> (*audioTestEngine)() = nullptr;
};

// The module's one exported entry.
#define QUORVIX_MEDIA_MODULE_ENTRY "quorvixMediaModuleFactories"
extern "C" {
using QuorvixMediaModuleEntry = const MediaModuleFactories* (*)();
}
