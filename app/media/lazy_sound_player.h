#pragma once

#include "sip/desktop/sound_player.h"

#include <memory>

// SoundPlayer that makes the media module's player at the first play().
// Without the module every play reports the error.
class LazySoundPlayer : public SoundPlayer {
public:
    LazySoundPlayer();
    ~LazySoundPlayer() override;

    void play(const QString& asset, bool loop, Completed completed) override;
    void stop() override;

private:
    std::unique_ptr<SoundPlayer> player_;
};
