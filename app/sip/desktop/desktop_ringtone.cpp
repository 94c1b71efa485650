#include "sip/desktop/desktop_ringtone.h"
#include "domain/exceptions/app_error.h"

#include "media/lazy_sound_player.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

namespace {

void log(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[DesktopRingtone] ") + line;
}

} // namespace

DesktopRingtone& DesktopRingtone::instance()
{
    static DesktopRingtone ringtone([] { return std::make_unique<LazySoundPlayer>(); });
    return ringtone;
}

DesktopRingtone::DesktopRingtone(PlayerFactory factory) : factory_(std::move(factory)) {}

void DesktopRingtone::start()
{
    if (ringing_) return;
    ringing_ = true;
    const quint64 generation = ++generation_;
    try {
        if (!player_) player_ = factory_ ? factory_() : nullptr;
        if (!player_) throw std::runtime_error("no audio player");
        player_->play(kAsset, true, [this, generation](bool playing, const QString& error) {
            if (generation != generation_) return;
            if (!playing) {
                ringing_ = false;
                log(QStringLiteral("start error: ") + error);
                return;
            }
            // Stopped while the sound was starting: nothing may be left playing.
            if (!ringing_ && player_) player_->stop();
        });
        log(QStringLiteral("ringing"));
    } catch (...) {
        ringing_ = false;
        log(QStringLiteral("start error: ") + AppError::current().describe());
    }
}

void DesktopRingtone::stop()
{
    if (!ringing_) return;
    ringing_ = false;
    try {
        if (player_) player_->stop();
        log(QStringLiteral("stopped"));
    } catch (...) {
        log(QStringLiteral("stop error: ") + AppError::current().describe());
    }
}
