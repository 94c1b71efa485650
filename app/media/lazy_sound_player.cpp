#include "media/lazy_sound_player.h"

#include "media/media_module.h"
#include "media/media_module_factories.h"

LazySoundPlayer::LazySoundPlayer() = default;

LazySoundPlayer::~LazySoundPlayer() = default;

void LazySoundPlayer::play(const QString& asset, bool loop, Completed completed)
{
    if (!player_) {
        const MediaModuleFactories* module = MediaModule::factories();
        if (module && module->soundPlayer) player_ = module->soundPlayer();
    }
    if (player_) {
        player_->play(asset, loop, std::move(completed));
    } else if (completed) {
        completed(false, QStringLiteral("sound unavailable: ") + MediaModule::error());
    }
}

void LazySoundPlayer::stop()
{
    if (player_) player_->stop();
}
