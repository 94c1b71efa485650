#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

// What a SipUserAgent needs to start.
struct SipUserAgentSettings {
    QUrl webSocketUrl;                 // wss://host:port
    QString origin;                    // WebSocket handshake header, "https://<domain>"
    QList<QSslCertificate> extraCaCertificates;
    QString sipUri;                    // sip:user@domain
    QString authorizationUser;
    QString password;
    QString displayName;
    QString userAgent = QStringLiteral("Quorvix-Mobile-SIP");
    bool registerOnStart = true;
    int registerExpires = 60;          // seconds
    int subscribeExpires = 900;        // seconds
    QStringList extraRegisterHeaders;  // whole lines, "X-DND: 0"
    int minReconnectMs = 2000;
    int maxReconnectMs = 30000;
};
