#pragma once

#include "platform/core/media_config.h"

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <optional>

// The service addresses the client talks to: compiled in from the build's
// settings, and for development and tests optionally overridden at run time
// by a JSON file named by the environment variable QUORVIX_CONFIG:
//
//   {
//     "api_base_url": "https://...",            main REST API
//     "auth_base_url": "https://...",           authentication and users
//     "calls_base_url": "https://...",          calls gateway
//     "conversations_base_url": "https://...",  conversations gateway
//     "turn_servers": ["turn:host:3478?transport=udp", ...],
//     "turn_username": "...", "turn_credential": "...",
//     "connectivity_check_urls": ["https://.../generate_204", ...],
//     "extra_ca_file": "ca.crt",                PEM; trusted besides the system's
//     "sip_websocket_url": "wss://127.0.0.1:7443"  SIP over WebSocket address
//   }
//
// Every member is optional. Base addresses must be https; a trailing slash is
// dropped. A relative CA path is read from the configuration file's folder.
// A file that cannot be read or holds anything invalid is reported on the
// console and ignored as a whole.
class ServiceSettings {
public:
    static constexpr const char* kOverrideVariable = "QUORVIX_CONFIG";

    QString apiBaseUrl;
    QString authBaseUrl;
    QString callsBaseUrl;
    QString conversationsBaseUrl;
    QStringList turnServers;
    QString turnUsername;
    QString turnCredential;
    QStringList connectivityCheckUrls;
    // Authorities trusted in addition to the system's (from "extra_ca_file").
    QList<QSslCertificate> extraCaCertificates;
    // The WebSocket address of every SIP registration in place of
    // "wss://<PBX domain>:7443" (from "sip_websocket_url"; empty: none). The
    // SIP domain and the "Origin" header stay the PBX domain's.
    QString sipWebSocketUrl;
    // The override file in force; empty when the build's values stand.
    QString overrideFile;

    // The values compiled into the build.
    static ServiceSettings fromBuild();
    // `base` with the file at `path` applied over it; on any problem the
    // error text (naming the file and the member, never a credential) and
    // `base` untouched.
    static ServiceSettings withOverride(const ServiceSettings& base, const QString& path,
                                        QString* errorText = nullptr);
    // The process's settings: the build's, with the file QUORVIX_CONFIG names
    // applied over them. Read once, at the first call.
    static const ServiceSettings& current();

    // TLS settings for every connection to the service: peer verification on,
    // the system's authorities plus the extra ones.
    QSslConfiguration sslConfiguration() const;

    // What call media is built with: these relay entries (one user name and
    // credential for all of them) and authorities, over the defaults and
    // environment switches of MediaConfig::fromEnvironment().
    MediaConfig mediaConfig() const;
};
