#pragma once

#include <functional>

// The call manager as the application core uses it: registration of the
// stored SIP account and teardown.
class SipCallManager {
public:
    virtual ~SipCallManager() = default;

    // Starts a full registration of the stored account; returns at once.
    virtual void registerAccount() = 0;
    // Ends the registration and closes the SIP transport; the unregistration
    // leaves after this returns.
    virtual void unregister() = 0;
    // Answers whether the user agent is registered right now.
    virtual void isRegistered(std::function<void(bool)> answer) = 0;
    // Stops timers, ends call screens and disposes the SIP wrapper.
    virtual void destroy() = 0;
};
