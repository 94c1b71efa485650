#pragma once

#include "sip/desktop/sound_player.h"

#include <functional>
#include <memory>

// Loops the application's ringtone while a first call rings. start() and
// stop() may be called from several paths: each is idempotent. A stop that
// comes while the player is still starting wins: the sound is stopped as
// soon as the play request completes. One instance for the process.
class DesktopRingtone {
public:
    static inline const QString kAsset = QStringLiteral("sounds/ringtone_desktop.wav");
    using PlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

    static DesktopRingtone& instance();
    // For tests: players from `factory` (the first start creates one).
    explicit DesktopRingtone(PlayerFactory factory);

    void start();
    void stop();
    // Stops and drops the player; a later start makes a new one. The
    // process-wide instance does this when the application object goes: its
    // player is a Qt Multimedia sound effect, which may not outlive it.
    void release();
    bool isRinging() const { return ringing_; }
    bool hasPlayer() const { return player_ != nullptr; }

private:
    PlayerFactory factory_;
    std::unique_ptr<SoundPlayer> player_;
    bool ringing_ = false;
    // Counts the starts: a play request that completes after a later start
    // has nothing to say about that one.
    quint64 generation_ = 0;
};
