#pragma once

#include "sip/desktop/audio_test_engine.h"
#include "utils/rx/behavior_subject.h"

#include <deque>
#include <functional>
#include <memory>

class DesktopAudioDevices;

enum class AudioTestMode { none, microphone, listen };

// Lets the user check the chosen microphone and output without a call: in
// microphone mode a live level between 0 and 1, in listen mode also the
// captured sound played back, through the same processing as a call. The
// settings page starts and stops it; the call manager stops it before a
// call. start() and stop() run strictly one after the other, so a stop
// always releases what the start before it opened. One instance for the
// process; nothing throws to the caller.
class DesktopAudioTest {
public:
    using Done = std::function<void()>;

    static DesktopAudioTest& instance();
    // For tests: an engine and the devices service of their own.
    DesktopAudioTest(std::shared_ptr<AudioTestEngine> engine, DesktopAudioDevices* devices);

    BehaviorSubject<AudioTestMode>& mode() { return mode_; }
    BehaviorSubject<double>& level() { return level_; }

    // Stops any running test, then starts `mode` (none: only the stop).
    void start(AudioTestMode mode, Done done = {});
    void stop(Done done = {});

    static QString modeName(AudioTestMode mode);

private:
    DesktopAudioTest();
    DesktopAudioDevices& devices() const;
    void enqueue(std::function<void(Done)> step, Done done);
    void next();
    void startNow(AudioTestMode mode, Done done);
    void stopNow();

    std::shared_ptr<AudioTestEngine> engine_;
    DesktopAudioDevices* devices_ = nullptr;
    BehaviorSubject<AudioTestMode> mode_{AudioTestMode::none};
    BehaviorSubject<double> level_{0.0};
    // The chain of starts and stops: each step runs once the one before it
    // has finished.
    std::deque<std::function<void()>> pending_;
    bool running_ = false;
};
