#pragma once

#include <functional>

// Desktop notifications for incoming calls (category, accept / decline
// actions, response handler). init() runs once; later calls just complete.
class DesktopIncomingCallNotifier {
public:
    virtual ~DesktopIncomingCallNotifier() = default;
    virtual void init(std::function<void()> done) = 0;

    // The process's notifier, installed by the telephony layer (may be null).
    static DesktopIncomingCallNotifier* instance();
    static void setInstance(DesktopIncomingCallNotifier* notifier);
};
