#pragma once

#include "utils/rx/subject_state.h"

// A replaying subject: keeps its latest value (optionally starting with an
// initial one) and hands it to each new listener at once. Once closed it
// accepts nothing more and drops added values.
template <class T>
class BehaviorSubject {
public:
    BehaviorSubject() : state_(std::make_shared<rx_detail::SubjectState<T>>()) {}
    explicit BehaviorSubject(T seed) : BehaviorSubject() { state_->latest = std::move(seed); }
    BehaviorSubject(const BehaviorSubject&) = delete;
    BehaviorSubject& operator=(const BehaviorSubject&) = delete;

    Subscription listen(std::function<void(const T&)> onValue, std::function<void()> onDone = {})
    {
        if (state_->closed) {
            if (onDone) onDone();
            return {};
        }
        auto first = onValue;
        Subscription sub = rx_detail::SubjectState<T>::add(state_, std::move(onValue), std::move(onDone));
        if (state_->latest) {
            const T copy = *state_->latest;
            first(copy);
        }
        return sub;
    }

    void add(const T& value)
    {
        if (state_->closed) return;
        state_->latest = value;
        rx_detail::SubjectState<T>::deliver(state_, value);
    }

    bool hasValue() const { return state_->latest.has_value(); }
    // The latest value; only meaningful when hasValue().
    const T& value() const { return *state_->latest; }
    std::optional<T> valueOrNull() const { return state_->latest; }
    // Forgets the latest value: a new listener gets nothing until the next
    // add(). Listeners stay.
    void reset() { state_->latest.reset(); }

    void close() { state_->close(); }
    bool isClosed() const { return state_->closed; }

private:
    std::shared_ptr<rx_detail::SubjectState<T>> state_;
};
