#pragma once

#include <QString>

// A sip: or sips: URI (RFC 3261 section 19.1), split into its parts. Only a
// URI of the RFC's grammar is valid: no blanks, quotes, angle brackets or
// control characters anywhere, every part of its own characters (others
// %-escaped), a host name, IPv4 or IPv6 reference, a port in range. What we
// send is always built from a valid one (toString()), so nothing taken from
// outside can change a request line or header.
class SipUri {
public:
    static SipUri parse(const QString& text);
    // "sip:<user>@<hostPort>" with `user` taken literally: every character
    // outside the RFC's unescaped user characters is %-escaped (UTF-8).
    // Invalid (never escaped) when `user` is empty or holds a control
    // character, or `hostPort` is no valid host[:port][;params].
    static SipUri fromUser(const QString& user, const QString& hostPort);
    // `user` with every character outside the RFC's unescaped user
    // characters %-escaped (UTF-8).
    static QString escapeUser(const QString& user);
    // Whether `text` holds a control character (C0, DEL, C1).
    static bool hasControl(const QString& text);

    bool isValid() const { return m_valid; }
    const QString& scheme() const { return m_scheme; }
    // As written (escaped).
    const QString& user() const { return m_user; }
    const QString& host() const { return m_host; }
    int port() const { return m_port; } // 0 when absent
    // host, and ":port" when there is one.
    QString hostPort() const;
    // ";name=value" parameters as written, without the leading ';'.
    const QString& params() const { return m_params; }
    QString param(const QString& name) const;
    QString toString() const;

private:
    bool m_valid = false;
    QString m_scheme;
    QString m_user;
    QString m_password;
    QString m_host;
    int m_port = 0;
    QString m_params;
    QString m_headers;
};
