#pragma once

#include <QString>

#include <functional>

// Plays one of the application's own sounds (an asset below
// ":/assets/", e.g. "sounds/ringtone_desktop.wav") on the chosen output.
class SoundPlayer {
public:
    // The play request has completed: `playing`, or the error.
    using Completed = std::function<void(bool playing, const QString& error)>;

    virtual ~SoundPlayer() = default;
    // Starts the sound from its beginning, in a loop when asked; `completed`
    // runs once, when the sound plays or failed (at once when the sound is
    // ready, later on the event loop while it loads).
    virtual void play(const QString& asset, bool loop, Completed completed) = 0;
    virtual void stop() = 0;
};
