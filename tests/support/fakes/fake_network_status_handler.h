#pragma once

#include "data/network/network_status_handler.h"

#include <QCoreApplication>
#include <QMetaObject>

// Network status under the test's control. initConnectivity() applies
// `platformStatus` (as the real handler applies the platform's answer) and
// runs `done` on the event loop; notify() is a platform change.
class FakeNetworkStatusHandler : public NetworkStatusHandler {
public:
    NetworkStatus platformStatus = NetworkStatus::wifi;
    NetworkStatus status = NetworkStatus::none;
    int checks = 0;

    explicit FakeNetworkStatusHandler(NetworkStatus initial = NetworkStatus::none) : status(initial) {}

    void initConnectivity(std::function<void()> done = {}) override
    {
        ++checks;
        notify(platformStatus);
        if (done) QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
    }
    BehaviorSubject<NetworkStatus>& networkStatusStream() override { return stream; }
    NetworkStatus currentStatus() const override { return status; }

    void notify(NetworkStatus s)
    {
        status = s;
        stream.add(s);
    }

    BehaviorSubject<NetworkStatus> stream;
};
