/*
 * Forwards playback calls to the media module's player, which setSource() creates when there is
 * none yet. Until then resume, pause and seek do nothing, while the listeners wait in events_. If
 * no player can be made, setSource() reports the reason through events_.failed from a queued
 * timer, guarded by alive_.
 */
#include "media/lazy_audio_player.h"

#include "media/media_module.h"

#include <QTimer>

LazyAudioPlayer::LazyAudioPlayer() = default;

LazyAudioPlayer::~LazyAudioPlayer() = default;

void LazyAudioPlayer::setSource(const QString& localFile)
{
    if (!player_) {
        player_ = MediaModule::make<&MediaModuleFactories::audioPlayer>();
        // Passed on before the source is set, so events raised by the source already reach the
        // listeners.
        if (player_) player_->setEvents(events_);
    }
    if (player_) {
        player_->setSource(localFile);
        return;
    }
    // Events arrive on the event loop, as the player's own would; none after
    // a release or once the player is gone.
    QTimer::singleShot(0, [this, alive = std::weak_ptr<char>(alive_),
                           reason = MediaModule::unavailable(QStringLiteral("audio"))] {
        if (alive.lock() && events_.failed) events_.failed(reason);
    });
}

void LazyAudioPlayer::setEvents(Events events)
{
    events_ = std::move(events);
    if (player_) player_->setEvents(events_);
}

void LazyAudioPlayer::resume()
{
    if (player_) player_->resume();
}

void LazyAudioPlayer::pause()
{
    if (player_) player_->pause();
}

void LazyAudioPlayer::seek(qint64 ms)
{
    if (player_) player_->seek(ms);
}

void LazyAudioPlayer::release()
{
    // After this, a source that fails for want of the module is reported only if setEvents() is
    // called again.
    events_ = {};
    alive_ = std::make_shared<char>();
    if (player_) player_->release();
}
