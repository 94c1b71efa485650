#pragma once

#include "sip/desktop/desktop_other_call.h"

#include <QString>

#include <functional>
#include <optional>

// What the call manager does when the user acts on a call from the desktop:
// the notification's Accept and Decline and a click on the notification, the
// compact card's buttons, and the softphone's actions on the second call.
struct DesktopCallActions {
    std::function<void()> notificationAccept;
    std::function<void()> notificationDecline;
    std::function<void()> notificationOpen;
    std::function<void()> cardAccept;
    std::function<void()> cardDecline;
    std::function<void()> acceptWaiting;
    std::function<void()> rejectWaiting;
    std::function<void()> swap;
    std::function<void()> hangUpHeld;
};

// The desktop call services the call manager drives around a call: the
// incoming-call notification and compact card, the ringtone and the
// call-waiting tone, the waiting and held calls shown to the views, the
// audio test and the park-slot subscriptions. The manager holds one (or
// none, and then skips these steps). No operation throws.
class DesktopCallServices {
public:
    virtual ~DesktopCallServices() = default;

    // Installs the manager's reactions to the desktop's call actions.
    virtual void setActions(DesktopCallActions actions) = 0;

    // Whether the main window is in front (shown, not minimised, focused).
    virtual bool isWindowInFront() = 0;
    // Restores, shows and focuses the main window.
    virtual void bringToFront() = 0;
    // Shows the incoming-call notification (Accept, Decline) unless the main
    // window is in front.
    virtual void showIncomingNotification(const QString& name, const QString& number) = 0;
    // Removes the incoming-call notification.
    virtual void cancelIncomingNotification() = 0;
    // Turns the main window into the compact call card.
    virtual void showCard(const QString& name, const QString& number) = 0;
    virtual bool isCardActive() = 0;
    // Leaves the compact call card, restoring the main window (`expand`:
    // brought to the front as well).
    virtual void dismissCard(bool expand) = 0;

    virtual void startRingtone() = 0;
    virtual void stopRingtone() = 0;

    // The second call as the views show it.
    virtual std::optional<DesktopOtherCall> waitingCall() = 0;
    virtual void setWaitingCall(std::optional<DesktopOtherCall> call) = 0;
    virtual void setHeldCall(std::optional<DesktopOtherCall> call) = 0;
    // The waiting tone: now and every 3 s until stopped.
    virtual void startWaitingTone() = 0;
    virtual void stopWaitingTone() = 0;
    // Stops the waiting tone and forgets the waiting and the held call.
    virtual void clearCallWaiting() = 0;

    // Ends the audio test if one runs; `done` runs once it has stopped.
    virtual void stopAudioTest(std::function<void()> done) = 0;
    // Subscribes to the park slots of `domain`, once per start of the SIP agent.
    virtual void ensureParkSlotsSubscribed(const QString& domain) = 0;
};
