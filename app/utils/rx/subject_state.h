#pragma once

#include "utils/rx/subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rx_detail {

// Listener list shared by the subjects. Delivery iterates over a snapshot,
// so listeners may subscribe or cancel while a value is being delivered.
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

    void deliver(const T& value)
    {
        const auto snapshot = listeners;
        for (const auto& l : snapshot) {
            if (isListening(l.id) && *l.onValue) (*l.onValue)(value);
        }
    }

    void close()
    {
        if (closed) return;
        closed = true;
        const auto snapshot = std::move(listeners);
        listeners.clear();
        for (const auto& l : snapshot) {
            if (*l.onDone) (*l.onDone)();
        }
    }
};

} // namespace rx_detail
