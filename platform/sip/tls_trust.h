#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

// TLS settings for our own connections (SIP over WebSocket, the TURN
// tunnel): the peer is always verified, against the system's authorities
// plus any extra ones a development or test set-up names.
class TlsTrust {
public:
    static QSslConfiguration verifiedConfiguration(const QList<QSslCertificate>& extraAuthorities);
};
