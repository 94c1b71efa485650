#pragma once

#include "utils/one_shot_timer.h"

#include <QTimer>

// OneShotTimer on the event loop of the calling thread.
class OneShotTimerImpl : public OneShotTimer {
public:
    OneShotTimerImpl();

    void start(int delayMs, std::function<void()> action) override;
    void cancel() override;
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> action_;
};
