#pragma once

#include "data/network/network_quality_info.h"
#include "utils/rx/behavior_subject.h"

// Measures the latency to the connectivity-check addresses at intervals
// (15 s while the quality is good, 8 s otherwise) and publishes the call
// quality it implies. The registry starts it when it builds it.
class NetworkQualityMonitor {
public:
    virtual ~NetworkQualityMonitor() = default;

    // (Re)starts measuring.
    virtual void start() = 0;

    // Samples, starting with quality none, type none and no latency; a new
    // listener gets the latest sample first.
    virtual BehaviorSubject<NetworkQualityInfo>& qualityStream() = 0;

    // The latest published sample.
    virtual NetworkQualityInfo currentQuality() const = 0;
};
