#pragma once

#include "sip/desktop/sound_player.h"

#include <QStringList>

#include <functional>
#include <memory>

// A SoundPlayer without sound: records what it is asked; completes each
// play request at once (or keeps it until release() when `hold` is set).
// The shared log outlives the player, which its owner may destroy.
class FakeSoundPlayer : public SoundPlayer {
public:
    struct Log {
        QStringList plays;  // "asset" or "asset (loop)"
        int stops = 0;
        bool playing = false;
        bool hold = false;
        bool fail = false;
        Completed held;
        int players = 0;

        void release()
        {
            if (!held) return;
            auto done = std::exchange(held, {});
            playing = !fail;
            done(!fail, fail ? QStringLiteral("no output device") : QString());
        }
    };

    explicit FakeSoundPlayer(std::shared_ptr<Log> log) : log_(std::move(log)) { ++log_->players; }

    void play(const QString& asset, bool loop, Completed completed) override
    {
        log_->plays << (loop ? asset + QStringLiteral(" (loop)") : asset);
        log_->held = std::move(completed);
        if (!log_->hold) log_->release();
    }
    void stop() override
    {
        ++log_->stops;
        log_->playing = false;
    }

    // A factory of players writing into `log`.
    static std::function<std::unique_ptr<SoundPlayer>()> factory(std::shared_ptr<Log> log)
    {
        return [log] { return std::make_unique<FakeSoundPlayer>(log); };
    }

private:
    std::shared_ptr<Log> log_;
};
