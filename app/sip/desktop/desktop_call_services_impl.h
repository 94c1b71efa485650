#pragma once

#include "sip/desktop/desktop_call_services.h"

class DesktopCallWaiting;
class DesktopIncomingCallNotifier;
class DesktopIncomingCallWindow;
class DesktopRingtone;
class DesktopAudioTest;

// DesktopCallServices on the process's desktop services: the notifier,
// the compact card window, the ringtone, the call-waiting service and the
// audio test (each the process's own unless a test hands its own).
class DesktopCallServicesImpl : public DesktopCallServices {
public:
    struct Services {
        DesktopIncomingCallNotifier* notifier = nullptr;
        DesktopIncomingCallWindow* window = nullptr;
        DesktopRingtone* ringtone = nullptr;
        DesktopCallWaiting* callWaiting = nullptr;
        DesktopAudioTest* audioTest = nullptr;
        // The park-slot subscriptions, when a parking service takes them.
        std::function<void(const QString& domain)> parkSlots;
    };

    DesktopCallServicesImpl();
    explicit DesktopCallServicesImpl(Services services);

    void setActions(DesktopCallActions actions) override;
    bool isWindowInFront() override;
    void bringToFront() override;
    void showIncomingNotification(const QString& name, const QString& number) override;
    void cancelIncomingNotification() override;
    void showCard(const QString& name, const QString& number) override;
    bool isCardActive() override;
    void dismissCard(bool expand) override;
    void startRingtone() override;
    void stopRingtone() override;
    std::optional<DesktopOtherCall> waitingCall() override;
    void setWaitingCall(std::optional<DesktopOtherCall> call) override;
    void setHeldCall(std::optional<DesktopOtherCall> call) override;
    void startWaitingTone() override;
    void stopWaitingTone() override;
    void clearCallWaiting() override;
    void stopAudioTest(std::function<void()> done) override;
    void ensureParkSlotsSubscribed(const QString& domain) override;

private:
    DesktopIncomingCallNotifier& notifier() const;
    DesktopIncomingCallWindow& window() const;
    DesktopRingtone& ringtone() const;
    DesktopCallWaiting& callWaiting() const;
    DesktopAudioTest& audioTest() const;

    Services services_;
};
