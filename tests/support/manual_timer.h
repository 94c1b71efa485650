#pragma once

#include "utils/one_shot_timer.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// A clock that moves only when the test says so, and timers that run on it.
class ManualClock {
public:
    struct Slot {
        bool active = false;
        long due = 0;
        std::function<void()> action;
    };

    long now() const { return now_; }

    std::shared_ptr<Slot> addSlot()
    {
        auto slot = std::make_shared<Slot>();
        slots_.push_back(slot);
        return slot;
    }

    // Moves the clock on by `ms`, running every action that falls due, in
    // order of their due times.
    void advance(long ms)
    {
        const long target = now_ + ms;
        for (;;) {
            std::shared_ptr<Slot> next;
            for (const auto& weak : slots_) {
                auto slot = weak.lock();
                if (slot && slot->active && slot->due <= target && (!next || slot->due < next->due)) next = slot;
            }
            if (!next) break;
            now_ = next->due;
            next->active = false;
            auto action = std::move(next->action);
            next->action = nullptr;
            if (action) action();
        }
        now_ = target;
    }

private:
    long now_ = 0;
    std::vector<std::weak_ptr<Slot>> slots_;
};

class ManualOneShotTimer : public OneShotTimer {
public:
    explicit ManualOneShotTimer(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)), slot_(clock_->addSlot()) {}

    void start(int delayMs, std::function<void()> action) override
    {
        slot_->active = true;
        slot_->due = clock_->now() + delayMs;
        slot_->action = std::move(action);
    }
    void cancel() override
    {
        slot_->active = false;
        slot_->action = nullptr;
    }
    bool isActive() const override { return slot_->active; }
    // The time left until the action runs (while active).
    long remainingMs() const { return slot_->due - clock_->now(); }

private:
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<ManualClock::Slot> slot_;
};
