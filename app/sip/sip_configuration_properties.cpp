#include "sip/sip_configuration_properties.h"

#include "di/service_settings.h"

QString SipConfigurationProperties::buildFusionPbxWssUrl(const QString& domain)
{
    return buildFusionPbxWssUrl(domain, ServiceSettings::current().sipWebSocketUrl);
}

QString SipConfigurationProperties::buildFusionPbxWssUrl(const QString& domain, const QString& overrideUrl)
{
    if (!overrideUrl.isEmpty()) return overrideUrl;
    return QStringLiteral("wss://") + domain + QLatin1Char(':') + QString::number(kWssPort);
}
