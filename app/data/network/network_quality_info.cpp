#include "data/network/network_quality_info.h"

QString NetworkQualityInfo::toString() const
{
    return QStringLiteral("NetworkQualityInfo(quality: ") + ::toString(quality) + QStringLiteral(", type: ")
           + ::toString(type) + QStringLiteral(", latency: ")
           + (latency ? QString::number(*latency) : QStringLiteral("?")) + QStringLiteral(" ms)");
}
