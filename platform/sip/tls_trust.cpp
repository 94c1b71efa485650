#include "platform/sip/tls_trust.h"

#include <QSslSocket>

const QList<QSslCertificate>& TlsTrust::systemAuthorities()
{
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    return system;
}

QSslConfiguration TlsTrust::verifiedConfiguration(const QList<QSslCertificate>& extraAuthorities)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Listed explicitly: the default configuration would otherwise read the
    // system's authorities from disk again for each connection, and adding
    // an extra one to it would leave only the added ones trusted.
    config.setCaCertificates(extraAuthorities.isEmpty() ? systemAuthorities() : systemAuthorities() + extraAuthorities);
    return config;
}
