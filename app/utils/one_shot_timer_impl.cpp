#include "utils/one_shot_timer_impl.h"

OneShotTimerImpl::OneShotTimerImpl()
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The action may start this timer again, so take it out first.
        auto action = std::move(action_);
        action_ = nullptr;
        if (action) action();
    });
}

void OneShotTimerImpl::start(int delayMs, std::function<void()> action)
{
    action_ = std::move(action);
    timer_.start(delayMs);
}

void OneShotTimerImpl::cancel()
{
    timer_.stop();
    action_ = nullptr;
}
