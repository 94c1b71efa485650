#include "platform/sip/tls_trust.h"

#include <QSslSocket>

QSslConfiguration TlsTrust::verifiedConfiguration(const QList<QSslCertificate>& extraAuthorities)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The default configuration loads the system's authorities on demand;
    // adding one to it ends that, leaving only the added ones trusted. So
    // the system's are listed here together with the extra ones.
    if (!extraAuthorities.isEmpty())
        config.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraAuthorities);
    return config;
}
