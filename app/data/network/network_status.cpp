#include "data/network/network_status.h"

QString toString(NetworkStatus status)
{
    switch (status) {
    case NetworkStatus::none: return QStringLiteral("NetworkStatus.none");
    case NetworkStatus::wifi: return QStringLiteral("NetworkStatus.wifi");
    case NetworkStatus::mobile: return QStringLiteral("NetworkStatus.mobile");
    case NetworkStatus::ethernet: return QStringLiteral("NetworkStatus.ethernet");
    case NetworkStatus::other: return QStringLiteral("NetworkStatus.other");
    }
    return {};
}

QString toString(NetworkQuality quality)
{
    switch (quality) {
    case NetworkQuality::none: return QStringLiteral("NetworkQuality.none");
    case NetworkQuality::good: return QStringLiteral("NetworkQuality.good");
    case NetworkQuality::poor: return QStringLiteral("NetworkQuality.poor");
    case NetworkQuality::critical: return QStringLiteral("NetworkQuality.critical");
    }
    return {};
}
