#pragma once

#include "ui/base/audio/platform_audio_player.h"

#include <memory>

// PlatformAudioPlayer that makes the media module's player at the first
// source. Without the module the source fails with the reason.
class LazyAudioPlayer : public PlatformAudioPlayer {
public:
    LazyAudioPlayer();
    ~LazyAudioPlayer() override;

    void setSource(const QString& localFile) override;
    void setEvents(Events events) override;
    void resume() override;
    void pause() override;
    void seek(qint64 ms) override;
    void release() override;

private:
    Events events_;
    std::unique_ptr<PlatformAudioPlayer> player_;
    // Replaced at each release: a failure queued before it is not reported.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
