#pragma once

#include <QString>

// Where the SIP user agent connects.
class SipConfigurationProperties {
public:
    static constexpr int kWssPort = 7443;

    // "wss://" + domain + ":7443", the WebSocket address of every
    // registration, unless the run-time settings name another one
    // (ServiceSettings::sipWebSocketUrl, for development and tests).
    static QString buildFusionPbxWssUrl(const QString& domain);
    // The same with an explicit override ("" for none).
    static QString buildFusionPbxWssUrl(const QString& domain, const QString& overrideUrl);
};
