#pragma once

#include "utils/one_shot_timer.h"

#include <functional>
#include <memory>

// Runs only the last of several actions asked for within the delay: each
// run() cancels the pending action and schedules the new one. An action
// never runs synchronously.
class ActionDelay {
public:
    explicit ActionDelay(int delayMs = 500, std::unique_ptr<OneShotTimer> timer = nullptr);
    ~ActionDelay();

    void run(std::function<void()> action);
    void cancel();
    bool isPending() const { return timer_->isActive(); }
    int delayMs() const { return delayMs_; }

private:
    int delayMs_;
    std::unique_ptr<OneShotTimer> timer_;
};
