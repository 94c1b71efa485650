#pragma once

#include "data/network/network_quality_monitor.h"

// The call-quality monitor's samples, published by the test: `answered`
// gives the sample a latency (a check answered), else it has none (no check
// answered, or offline for quality none).
class SampleQualityMonitor : public NetworkQualityMonitor {
public:
    void start() override {}
    BehaviorSubject<NetworkQualityInfo>& qualityStream() override { return stream; }
    NetworkQualityInfo currentQuality() const override { return stream.value(); }

    void publish(NetworkQuality quality, bool answered)
    {
        NetworkQualityInfo sample;
        sample.quality = quality;
        sample.type = quality == NetworkQuality::none ? NetworkStatus::none : NetworkStatus::wifi;
        if (answered && quality != NetworkQuality::none) sample.latency = quality == NetworkQuality::good ? 40 : 1200;
        stream.add(sample);
    }
    void serviceAnswers() { publish(NetworkQuality::good, true); }
    void serviceSilent() { publish(NetworkQuality::critical, false); }

    BehaviorSubject<NetworkQualityInfo> stream{NetworkQualityInfo{}};
};
