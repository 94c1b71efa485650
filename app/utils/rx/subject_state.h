#pragma once

#include "utils/rx/subscription.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rx_detail {

// Listener list shared by the subjects. Delivery iterates over a snapshot,
// so listeners may subscribe or cancel while a value is being delivered.
// A value added while another is being delivered waits until every listener
// has had the earlier one, so all listeners see the values in the order they
// were added; it goes to the listeners that were present when it was added.
template <class T>
struct SubjectState {
    struct Listener {
        std::uint64_t id;
        std::shared_ptr<std::function<void(const T&)>> onValue;
        std::shared_ptr<std::function<void()>> onDone;
    };
    std::vector<Listener> listeners;
    std::uint64_t nextId = 1;
    bool closed = false;
    std::optional<T> latest;
    struct Pending {
        T value;
        std::uint64_t firstLaterId;  // listeners from this id on came after the value
    };
    std::deque<Pending> pending;
    bool delivering = false;

    static Subscription add(const std::shared_ptr<SubjectState>& self, std::function<void(const T&)> onValue,
                            std::function<void()> onDone)
    {
        const std::uint64_t id = self->nextId++;
        self->listeners.push_back({id, std::make_shared<std::function<void(const T&)>>(std::move(onValue)),
                                   std::make_shared<std::function<void()>>(std::move(onDone))});
        std::weak_ptr<SubjectState> weak = self;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) {
                std::erase_if(s->listeners, [id](const Listener& l) { return l.id == id; });
            }
        });
    }

    bool isListening(std::uint64_t id) const
    {
        for (const auto& l : listeners)
            if (l.id == id) return true;
        return false;
    }

    // Takes `self` by value: a listener may drop the last owner of the
    // subject while it is being called.
    static void deliver(std::shared_ptr<SubjectState> self, const T& value)
    {
        self->pending.push_back({value, self->nextId});
        if (self->delivering) return;
        self->delivering = true;
        struct Drain {
            SubjectState* s;
            ~Drain()
            {
                s->delivering = false;
                s->pending.clear();  // only left over when a listener threw
            }
        } drain{self.get()};
        while (!self->pending.empty()) {
            const Pending next = std::move(self->pending.front());
            self->pending.pop_front();
            const auto snapshot = self->listeners;
            for (const auto& l : snapshot) {
                if (l.id < next.firstLaterId && self->isListening(l.id) && *l.onValue) (*l.onValue)(next.value);
            }
        }
    }

    void close()
    {
        if (closed) return;
        closed = true;
        pending.clear();
        const auto snapshot = std::move(listeners);
        listeners.clear();
        for (const auto& l : snapshot) {
            if (*l.onDone) (*l.onDone)();
        }
    }
};

} // namespace rx_detail
