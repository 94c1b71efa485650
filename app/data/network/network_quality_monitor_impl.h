#pragma once

#include "data/network/connectivity_prober.h"
#include "data/network/network_quality_monitor.h"
#include "data/network/network_status_handler.h"
#include "utils/one_shot_timer.h"

#include <QStringList>

#include <memory>

// NetworkQualityMonitor: three probes in sequence (first, second, first
// address) make one sample; their average latency is good up to 800 ms,
// poor up to 2500 ms, critical above or when none answered. The first sample
// after start or after a change of connection kind is not published, nor is
// a single bad sample between good ones. Measuring stops while offline.
class NetworkQualityMonitorImpl : public NetworkQualityMonitor {
public:
    static constexpr int kGoodIntervalMs = 15000;
    static constexpr int kBadIntervalMs = 8000;
    static constexpr int kGoodUpToMs = 800;
    static constexpr int kPoorUpToMs = 2500;

    NetworkQualityMonitorImpl(std::shared_ptr<NetworkStatusHandler> statusHandler,
                              std::shared_ptr<ConnectivityProber> prober, QStringList checkUrls,
                              std::unique_ptr<OneShotTimer> timer);
    ~NetworkQualityMonitorImpl() override;

    void start() override;
    BehaviorSubject<NetworkQualityInfo>& qualityStream() override { return stream_; }
    NetworkQualityInfo currentQuality() const override { return stream_.value(); }

    static NetworkQuality classify(std::optional<int> latency);

private:
    struct Measurement;

    void schedule();
    void measure();
    void probeNext(std::shared_ptr<Measurement> m);
    void finish(std::optional<int> latency);
    void onStatus(NetworkStatus status);
    void publish(NetworkQuality quality, std::optional<int> latency);

    std::shared_ptr<NetworkStatusHandler> statusHandler_;
    std::shared_ptr<ConnectivityProber> prober_;
    QStringList probeUrls_;
    std::unique_ptr<OneShotTimer> timer_;
    Subscription statusSubscription_;
    NetworkStatus kind_ = NetworkStatus::none;
    int badSamples_ = 0;
    int samples_ = 0;
    BehaviorSubject<NetworkQualityInfo> stream_{NetworkQualityInfo{}};
    // Answers of probes that come back after this object is gone are dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
