#pragma once

#include <QString>

#include <functional>

// The desktop call services the call manager drives around a call: the
// incoming-call notification and compact card, the ringtone and the
// call-waiting tone, the audio test and the park-slot subscriptions. The
// manager holds one (or none, and then skips these steps).
class DesktopCallServices {
public:
    virtual ~DesktopCallServices() = default;

    // Removes the incoming-call notification.
    virtual void cancelIncomingNotification() = 0;
    // Leaves the compact call card, restoring the main window (`expand`:
    // brought to the front as well).
    virtual void dismissCard(bool expand) = 0;
    virtual void stopRingtone() = 0;
    // Ends the audio test if one runs; `done` runs once it has stopped.
    virtual void stopAudioTest(std::function<void()> done) = 0;
    // Stops the waiting tone and forgets the waiting and the held call.
    virtual void clearCallWaiting() = 0;
    // Subscribes to the park slots of `domain`, once per start of the SIP agent.
    virtual void ensureParkSlotsSubscribed(const QString& domain) = 0;
};
