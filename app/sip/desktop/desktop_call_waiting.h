#pragma once

#include "sip/desktop/desktop_other_call.h"
#include "sip/desktop/sound_player.h"
#include "utils/rx/behavior_subject.h"

#include <functional>
#include <memory>
#include <optional>

class OneShotTimer;

// What the screens know of a second call: the call that waits while the
// user talks and the call put on hold when the user took it, with the four
// actions the softphone offers for them (set by the call manager). While a
// call waits, a short tone plays every 3 seconds. One instance for the
// process; the values are replaced, never changed in place.
class DesktopCallWaiting {
public:
    static constexpr int kBeepIntervalMs = 3000;
    static inline const QString kAsset = QStringLiteral("sounds/call_waiting.wav");
    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;
    using PlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

    static DesktopCallWaiting& instance();
    // For tests: the repetition's timer and the tone's player.
    DesktopCallWaiting(TimerFactory timers, PlayerFactory players);
    ~DesktopCallWaiting();

    BehaviorSubject<std::optional<DesktopOtherCall>>& waiting() { return waiting_; }
    BehaviorSubject<std::optional<DesktopOtherCall>>& held() { return held_; }
    std::optional<DesktopOtherCall> waitingCall() const { return waiting_.value(); }
    std::optional<DesktopOtherCall> heldCall() const { return held_.value(); }
    void setWaiting(std::optional<DesktopOtherCall> call) { waiting_.add(std::move(call)); }
    void setHeld(std::optional<DesktopOtherCall> call) { held_.add(std::move(call)); }

    // The actions; each runs only when set.
    void setOnAcceptWaiting(std::function<void()> a) { onAcceptWaiting_ = std::move(a); }
    void setOnRejectWaiting(std::function<void()> a) { onRejectWaiting_ = std::move(a); }
    void setOnSwap(std::function<void()> a) { onSwap_ = std::move(a); }
    void setOnHangUpHeld(std::function<void()> a) { onHangUpHeld_ = std::move(a); }
    void acceptWaiting() { run(onAcceptWaiting_); }
    void rejectWaiting() { run(onRejectWaiting_); }
    void swap() { run(onSwap_); }
    void hangUpHeld() { run(onHangUpHeld_); }

    // Plays the tone now and every 3 seconds from now until stopBeep().
    void startBeep();
    void stopBeep();
    bool isBeeping() const { return beeping_; }
    // Stops the tone and drops its timer and player; a later startBeep()
    // makes new ones. The process-wide instance does this when the
    // application object goes: both are Qt objects, which may not outlive it.
    void release();

private:
    static void run(const std::function<void()>& action)
    {
        if (action) action();
    }
    void beep();

    TimerFactory timers_;
    PlayerFactory players_;
    BehaviorSubject<std::optional<DesktopOtherCall>> waiting_{std::nullopt};
    BehaviorSubject<std::optional<DesktopOtherCall>> held_{std::nullopt};
    std::function<void()> onAcceptWaiting_;
    std::function<void()> onRejectWaiting_;
    std::function<void()> onSwap_;
    std::function<void()> onHangUpHeld_;
    std::unique_ptr<OneShotTimer> beepTimer_;
    std::unique_ptr<SoundPlayer> player_;
    bool beeping_ = false;
};
