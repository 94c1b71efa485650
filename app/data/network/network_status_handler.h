#pragma once

#include "data/network/network_status.h"
#include "utils/rx/behavior_subject.h"

#include <functional>

// Whether the computer is online, and over which kind of connection. It
// follows the platform's connectivity notifications; repositories refresh it
// with initConnectivity() before their requests and fall back to their cache
// when it reports none.
class NetworkStatusHandler {
public:
    virtual ~NetworkStatusHandler() = default;

    // Asks the platform for the current connection kinds and applies them:
    // the current status changes and the stream gets the value, also when it
    // did not change. `done` then runs on the event loop, never inside this
    // call.
    virtual void initConnectivity(std::function<void()> done = {}) = 0;

    // One value after every check and every platform change (equal values
    // can follow one another); no initial value; a new listener gets the
    // latest value first.
    virtual BehaviorSubject<NetworkStatus>& networkStatusStream() = 0;

    // The status last applied; none (offline) until the first notification
    // or the first initConnectivity().
    virtual NetworkStatus currentStatus() const = 0;

    bool isOnline() const { return currentStatus() != NetworkStatus::none; }
};
