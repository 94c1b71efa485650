#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

// TLS settings for every connection of ours (REST, SIP over WebSocket, the
// real-time hub, the TURN tunnel), built in this one place: the peer is
// always verified, against the system's authorities plus any extra ones a
// development or test set-up names.
class TlsTrust {
public:
    static QSslConfiguration verifiedConfiguration(const QList<QSslCertificate>& extraAuthorities);
    // The system's authorities, read from disk once per process (the first
    // call) and shared by every configuration built here.
    static const QList<QSslCertificate>& systemAuthorities();
};
