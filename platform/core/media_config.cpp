#include "platform/core/media_config.h"


namespace {
bool envFlag(const char* name)
{
    const QString value = qEnvironmentVariable(name).trimmed().toLower();
    return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes");
}
}

QList<IceServer> MediaConfig::parseIceServers(const QString& urls, const QString& username, const QString& credential)
{
    QList<IceServer> servers;
    for (const QString& part : urls.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString url = part.trimmed();
        if (url.isEmpty()) continue;
        servers.append(IceServer{url, username, credential});
    }
    return servers;
}

MediaConfig MediaConfig::fromEnvironment()
{
    MediaConfig config;
    config.addLoopbackAddress = envFlag("QUORVIX_MEDIA_LOOPBACK");
    config.testMode = envFlag("QUORVIX_MEDIA_TEST_MODE");
    return config;
}
