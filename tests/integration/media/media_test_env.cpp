#include "media_test_env.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {
QString need(const char* name, QStringList& missing)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) missing << QString::fromLatin1(name);
    return value;
}
}

MediaTestEnv MediaTestEnv::read(bool kamailioToo)
{
    MediaTestEnv env;
    QStringList missing;
    env.host = need("QUORVIX_TURN_HOST", missing);
    env.udpPort = need("QUORVIX_TURN_PORT", missing).toInt();
    env.tlsPort = need("QUORVIX_TURN_TLS_PORT", missing).toInt();
    env.user = need("QUORVIX_TURN_USER", missing);
    env.password = need("QUORVIX_TURN_PASSWORD", missing);
    env.caFile = need("QUORVIX_TEST_CA_CERT", missing);
    if (kamailioToo) {
        for (const char* name : {"QUORVIX_KAMAILIO_WSS_URL", "QUORVIX_SIP_DOMAIN", "QUORVIX_SIP_PASSWORD"}) need(name, missing);
    }
    if (!missing.isEmpty())
        env.missing = missing.join(QStringLiteral(", ")) + QStringLiteral(" not set: run the tests through scripts/test "
                                                                        "(tests/peers/with-peers starts coturn and Kamailio)");
    return env;
}

QString MediaTestEnv::udpUrl() const
{
    return QStringLiteral("turn:%1:%2?transport=udp").arg(host).arg(udpPort);
}

QString MediaTestEnv::tlsUrl() const
{
    // The certificate names "localhost" and 127.0.0.1.
    return QStringLiteral("turns:localhost:%1?transport=tcp").arg(tlsPort);
}

MediaConfig MediaTestEnv::config(const QString& turnUrl, double toneHz) const
{
    MediaConfig config;
    config.iceServers = {IceServer{turnUrl, user, password}};
    config.relayOnly = true;
    config.addLoopbackAddress = true;
    config.testMode = true;
    config.testToneHz = toneHz;
    config.extraCaCertificates = caCertificates();
    return config;
}

QList<QSslCertificate> MediaTestEnv::caCertificates() const
{
    QFile ca(caFile);
    return ca.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(ca.readAll()) : QList<QSslCertificate>{};
}

int countEntries(const QString& path)
{
    return int(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}
