#pragma once

#include "fcm/push_message.h"

#include <QDateTime>

#include <functional>

// Reads the push messages the SIP proxy sends for a call and for a
// cancelled call. On the desktop no push handler is registered, so nothing
// calls it there.
class KamailioSipPushService {
public:
    using Clock = std::function<QDateTime()>;

    static KamailioSipPushService& instance();
    explicit KamailioSipPushService(Clock clock = {});

    static bool isCancelPush(const PushMessage& message);
    // Whether the message announces a call; logged.
    bool handleBackgroundKamailioMessage(const PushMessage& message) const;
    // Logs the cancellation and notes it in the local error log.
    void handleCancelPush(const PushMessage& message) const;

private:
    QString nowText() const;
    Clock clock_;
};
