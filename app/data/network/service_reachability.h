#pragma once

#include "data/network/network_quality_info.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <functional>
#include <memory>

class AppError;
class NetworkQualityMonitor;

// Whether the service answers, as the quality monitor's connectivity checks
// find it (they ask the service's own addresses): it cannot be reached from
// a published sample in which no check answered, and it answers again from
// the next sample in which one did. A sample of quality none (offline,
// nothing measured) changes nothing.
//
// Each holder follows the monitor's samples itself; all of them follow the
// same samples, so the home shell's banner and the lists waiting to load
// again move on the same sample.
class ServiceReachability {
public:
    // Without a monitor the service always counts as reachable.
    explicit ServiceReachability(std::shared_ptr<NetworkQualityMonitor> monitor);

    ServiceReachability(const ServiceReachability&) = delete;
    ServiceReachability& operator=(const ServiceReachability&) = delete;

    // Replays; true until a sample finds the service unreachable, from the
    // monitor's latest sample on.
    BehaviorSubject<bool>& reachableStream() { return reachable_; }

    // Runs `then` once, at the first sample published from now on in which a
    // check answered; replaces a `then` still waiting.
    void whenNextAnswered(std::function<void()> then) { waiting_ = std::move(then); }

    // Stops following the monitor; nothing waits any more.
    void stop();

    // A check answered in the sample.
    static bool answered(const NetworkQualityInfo& sample) { return sample.latency.has_value(); }
    // Whether a list that failed with `error` may load once the service
    // answers: anything but the service refusing the request (4xx), which
    // asking again would only repeat.
    static bool passesWhenServiceAnswers(const AppError& error);
    // No check answered in a measured sample.
    static bool unanswered(const NetworkQualityInfo& sample)
    {
        return sample.quality == NetworkQuality::critical && !sample.latency.has_value();
    }

private:
    void onSample(const NetworkQualityInfo& sample);

    std::shared_ptr<NetworkQualityMonitor> monitor_;
    BehaviorSubject<bool> reachable_{true};
    std::function<void()> waiting_;
    Subscription samples_;
};
