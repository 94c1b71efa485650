#pragma once

#include "data/network/connectivity_source.h"
#include "data/network/network_status_handler.h"

#include <QObject>

#include <memory>

// NetworkStatusHandler on the platform's connection kinds: wifi before
// mobile before ethernet before any other kind; none when there is none.
class NetworkStatusHandlerImpl : public NetworkStatusHandler {
public:
    explicit NetworkStatusHandlerImpl(std::shared_ptr<ConnectivitySource> source);

    void initConnectivity(std::function<void()> done = {}) override;
    BehaviorSubject<NetworkStatus>& networkStatusStream() override { return stream_; }
    NetworkStatus currentStatus() const override { return status_; }

    static NetworkStatus statusOf(const std::optional<ConnectivitySource::Kinds>& kinds);

private:
    void apply(const std::optional<ConnectivitySource::Kinds>& kinds);

    std::shared_ptr<ConnectivitySource> source_;
    NetworkStatus status_ = NetworkStatus::none;
    std::optional<ConnectivitySource::Kinds> lastNotified_;
    BehaviorSubject<NetworkStatus> stream_;
    QObject context_;
};
