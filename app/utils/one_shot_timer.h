#pragma once

#include <functional>

// A timer that runs one action once after a delay. Starting it again
// replaces the pending action.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void start(int delayMs, std::function<void()> action) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};
