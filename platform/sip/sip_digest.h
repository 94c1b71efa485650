#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// HTTP digest authentication as SIP uses it (RFC 2617, RFC 3261 section
// 22, MD5 with qop "auth" or none).
class SipDigest {
public:
    struct Challenge {
        QString realm;
        QString nonce;
        QString opaque;
        QString algorithm;
        QStringList qop;
        bool stale = false;
    };

    // Reads a WWW-Authenticate or Proxy-Authenticate value. Answers nothing
    // for another scheme, an algorithm other than MD5, or a value holding a
    // control character.
    static std::optional<Challenge> parseChallenge(const QString& headerValue);

    // The request-digest; qop empty means the RFC 2069 form.
    static QString response(const QString& user, const QString& realm, const QString& password,
                            const QString& method, const QString& uri, const QString& nonce,
                            const QString& qop, const QString& nc, const QString& cnonce);

    // The full Authorization / Proxy-Authorization value for a challenge.
    static QString authorization(const Challenge& challenge, const QString& user, const QString& password,
                                 const QString& method, const QString& uri, int nonceCount,
                                 const QString& cnonce);
};
