#pragma once

#include <QString>

#include <functional>

// The platform's player of one local audio file. It stops at the end of the
// file keeping what it loaded, so a later resume() plays from the start.
// Its events arrive on the event loop; setEvents() replaces the earlier
// ones, so nothing of an earlier source reaches the new listeners.
class PlatformAudioPlayer {
public:
    struct Events {
        std::function<void()> completed;
        std::function<void(qint64 ms)> durationChanged;
        std::function<void(qint64 ms)> positionChanged;
        // The file cannot be played (missing, not audio, the output lost).
        std::function<void(const QString& reason)> failed;
        // Nothing can play: the machine has no audio output at all.
        std::function<void()> noOutput;
    };

    virtual ~PlatformAudioPlayer() = default;

    // Loads `localFile` without waiting for it.
    virtual void setSource(const QString& localFile) = 0;
    virtual void setEvents(Events events) = 0;
    // Starts or resumes playback.
    virtual void resume() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 ms) = 0;
    // Stops and lets go of the file and the audio output; no event follows.
    virtual void release() = 0;
};
