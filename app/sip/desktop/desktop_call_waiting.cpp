#include "sip/desktop/desktop_call_waiting.h"

#include "media/lazy_sound_player.h"
#include "utils/one_shot_timer_impl.h"

#include <QCoreApplication>
#include <QDebug>

DesktopCallWaiting& DesktopCallWaiting::instance()
{
    static DesktopCallWaiting waiting([] { return std::make_unique<OneShotTimerImpl>(); },
                                      [] { return std::make_unique<LazySoundPlayer>(); });
    // Run by the application object's destructor, while Qt Multimedia is
    // still there (this object itself is destroyed only after main()).
    static const bool releasedAtTheEnd = [] {
        qAddPostRoutine([] { instance().release(); });
        return true;
    }();
    (void)releasedAtTheEnd;
    return waiting;
}

DesktopCallWaiting::DesktopCallWaiting(TimerFactory timers, PlayerFactory players)
    : timers_(std::move(timers)), players_(std::move(players))
{
}

DesktopCallWaiting::~DesktopCallWaiting() = default;

void DesktopCallWaiting::startBeep()
{
    stopBeep();
    beeping_ = true;
    beep();
}

void DesktopCallWaiting::stopBeep()
{
    beeping_ = false;
    if (beepTimer_) beepTimer_->cancel();
}

void DesktopCallWaiting::release()
{
    stopBeep();
    beepTimer_.reset();
    player_.reset();
}

void DesktopCallWaiting::beep()
{
    if (!beeping_) return;
    // The next tick first: a failing tone must not end the rhythm.
    if (!beepTimer_ && timers_) beepTimer_ = timers_();
    if (beepTimer_) beepTimer_->start(kBeepIntervalMs, [this] { beep(); });
    if (!player_ && players_) player_ = players_();
    if (!player_) return;
    player_->play(kAsset, false, [](bool playing, const QString& error) {
        if (!playing) qDebug().noquote() << QStringLiteral("[DesktopRingtone] waiting tone error: ") + error;
    });
}
