#pragma once

#include <QString>

// The kind of connection the computer is on; none means offline.
enum class NetworkStatus { none, wifi, mobile, ethernet, other };

// How good the connection is for calls, from the measured latency.
enum class NetworkQuality { none, good, poor, critical };

// "NetworkStatus.wifi", "NetworkQuality.good", ...
QString toString(NetworkStatus status);
QString toString(NetworkQuality quality);
