/*
 * Plays sounds through the media module's player, made by play() when there is none yet; stop()
 * before that does nothing.
 */
#include "media/lazy_sound_player.h"

#include "media/media_module.h"

LazySoundPlayer::LazySoundPlayer() = default;

LazySoundPlayer::~LazySoundPlayer() = default;

void LazySoundPlayer::play(const QString& asset, bool loop, Completed completed)
{
    if (!player_) player_ = MediaModule::make<&MediaModuleFactories::soundPlayer>();
    if (player_) {
        player_->play(asset, loop, std::move(completed));
    } else if (completed) {
        // This runs inside play(), so the caller must be ready for the callback before play()
        // returns.
        completed(false, MediaModule::unavailable(QStringLiteral("sound")));
    }
}

void LazySoundPlayer::stop()
{
    if (player_) player_->stop();
}
