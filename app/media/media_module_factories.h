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
// Only the module names its own classes: the application library must not
// refer to them (not even their type information, which checked builds use).
struct MediaModuleFactories {
    static constexpr int kAbi = 3;
    int abi = kAbi;
    std::shared_ptr<MediaSessionFactory> (*mediaSessionFactory)(const MediaConfig& config) = nullptr;
    // What the engine's factory reads before each session: the capture rate
    // and the chosen devices (without a source, the configuration's).
    void (*setSampleRateSource)(MediaSessionFactory& factory, std::function<int()> source) = nullptr;
    void (*setDeviceSource)(MediaSessionFactory& factory, std::function<QPair<QString, QString>()> source) = nullptr;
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
