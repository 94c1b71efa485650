#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The wait before a hub subscription is opened again after its stream ended
// or broke. The base wait is the reconnection time the hub announced ("retry"),
// or kDefaultDelayMs without one, kept between kMinimumDelayMs and
// kMaximumDelayMs so that no hub can make the client reconnect in a loop or
// never. While streams keep ending soon after they opened (before
// kStableStreamMs), each wait doubles the one before, up to the maximum; a
// stream that stayed up starts again from the base. Every wait is stretched by
// a random part of up to half of it, so that clients dropped together do not
// come back together; it never falls below the base.
class ReconnectionBackoff {
public:
    static constexpr int kDefaultDelayMs = 3000;
    static constexpr int kMinimumDelayMs = 1000;
    static constexpr int kMaximumDelayMs = 60000;
    static constexpr qint64 kStableStreamMs = 30000;

    // `random` answers a number in [0, 1) for the stretch; empty: the
    // process's random generator.
    explicit ReconnectionBackoff(std::function<double()> random = {});

    // The wait before the next subscription, after a stream that was up for
    // `upMs` (from the hub's answer to the stream's end) and a hub that
    // announced `retryMs`, if it did.
    int nextDelay(std::optional<int> retryMs, qint64 upMs);

    // Waits were given since the last stream that stayed up.
    bool failing() const { return failures_ > 0; }

private:
    std::function<double()> random_;
    int failures_ = 0;  // the waits in a row since a stream that stayed up
};
