#pragma once

#include "fcm/push_messaging_service.h"

// Linux desktops have no push-messaging service: there is never a device token.
class DesktopPushMessagingService : public PushMessagingService {
public:
    void getToken(std::function<void(std::optional<QString>)> done) override { done(std::nullopt); }
};
