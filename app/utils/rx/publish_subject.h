#pragma once

#include "utils/rx/subject_state.h"

// An event subject: a value reaches only the listeners present when it is
// added. Once closed it accepts nothing more and drops added values.
template <class T>
class PublishSubject {
public:
    PublishSubject() : state_(std::make_shared<rx_detail::SubjectState<T>>()) {}
    PublishSubject(const PublishSubject&) = delete;
    PublishSubject& operator=(const PublishSubject&) = delete;

    Subscription listen(std::function<void(const T&)> onValue, std::function<void()> onDone = {})
    {
        if (state_->closed) {
            if (onDone) onDone();
            return {};
        }
        return rx_detail::SubjectState<T>::add(state_, std::move(onValue), std::move(onDone));
    }

    void add(const T& value)
    {
        if (state_->closed) return;
        rx_detail::SubjectState<T>::deliver(state_, value);
    }

    void close() { state_->close(); }
    bool isClosed() const { return state_->closed; }
    bool hasListener() const { return !state_->listeners.empty(); }

private:
    std::shared_ptr<rx_detail::SubjectState<T>> state_;
};
