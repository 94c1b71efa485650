/*
 * Keeps one timer for all runs, a OneShotTimerImpl unless the caller supplies another, and cancels
 * it on destruction so a pending action is dropped.
 */
#include "utils/action_delay.h"

#include "utils/one_shot_timer_impl.h"

ActionDelay::ActionDelay(int delayMs, std::unique_ptr<OneShotTimer> timer)
    : delayMs_(delayMs), timer_(timer ? std::move(timer) : std::make_unique<OneShotTimerImpl>())
{
}

ActionDelay::~ActionDelay()
{
    timer_->cancel();
}

void ActionDelay::run(std::function<void()> action)
{
    timer_->cancel();
    timer_->start(delayMs_, std::move(action));
}

void ActionDelay::cancel()
{
    timer_->cancel();
}
