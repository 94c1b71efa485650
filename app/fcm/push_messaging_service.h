#pragma once

#include <QString>

#include <functional>
#include <optional>

// The push-messaging service of the platform, as far as this application
// uses it: the device's current push token.
class PushMessagingService {
public:
    virtual ~PushMessagingService() = default;
    // `done` gets the device's token, or nothing when there is none.
    virtual void getToken(std::function<void(std::optional<QString>)> done) = 0;
};
