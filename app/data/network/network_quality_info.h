#pragma once

#include "data/network/network_status.h"

#include <QString>

#include <optional>

// One published call-quality sample.
struct NetworkQualityInfo {
    NetworkQuality quality = NetworkQuality::none;
    // The connection kind the monitor held when it published the sample.
    NetworkStatus type = NetworkStatus::none;
    // Average probe time in whole milliseconds; absent when no probe
    // answered or when offline.
    std::optional<int> latency;

    // "NetworkQualityInfo(quality: NetworkQuality.good, type: NetworkStatus.wifi, latency: 42 ms)"
    QString toString() const;

    bool operator==(const NetworkQualityInfo&) const = default;
};
