#include "sip/desktop/desktop_ringtone.h"
#include "domain/exceptions/app_error.h"

#include "media/lazy_sound_player.h"

#include <QCoreApplication>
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
    // Run by the application object's destructor, while Qt Multimedia is
    // still there (this object itself is destroyed only after main()).
    static const bool releasedAtTheEnd = [] {
        qAddPostRoutine([] { instance().release(); });
        return true;
    }();
    (void)releasedAtTheEnd;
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

void DesktopRingtone::release()
{
    stop();
    // A play request still loading completes no more: its callback goes with the player.
    ++generation_;
    player_.reset();
}
