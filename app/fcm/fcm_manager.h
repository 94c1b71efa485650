#pragma once

#include "fcm/push_message.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/publish_subject.h"

#include <QString>

#include <functional>
#include <optional>

// The application's contact with the push-messaging service. On the desktop
// there is no such service: its working duty is removing the device's push
// token from the telephony service (sign-out, domain change, push
// notifications switched off); nothing feeds the opened-app streams.
class FCMManager {
public:
    virtual ~FCMManager() = default;

    // Asks the users API to delete `token` (or, without one, the token the
    // push service gives for this device). `done` gets the API's answer, or
    // false without a token or on any error (recorded, never raised); it runs
    // on the event loop.
    virtual void unRegisterToken(std::optional<QString> token, std::function<void(bool)> done = {}) = 0;

    // False when the message's notification key is among the last 20 seen;
    // otherwise remembers it and answers true.
    virtual bool shouldHandleNotification(const PushMessage& message) = 0;

    // Push messages whose notification opened the application (listeners
    // present at the time only).
    virtual PublishSubject<std::optional<PushMessage>>& notificationOnMessageOpenedAppStream() = 0;
    // The push message whose notification launched the application (replays).
    virtual BehaviorSubject<PushMessage>& notificationOnInitialMessageOpenedAppStream() = 0;
};
