#pragma once

#include <QString>

// A sip: or sips: URI (RFC 3261 section 19.1), split into its parts.
class SipUri {
public:
    static SipUri parse(const QString& text);

    bool isValid() const { return m_valid; }
    const QString& scheme() const { return m_scheme; }
    const QString& user() const { return m_user; }
    const QString& host() const { return m_host; }
    int port() const { return m_port; } // 0 when absent
    // ";name=value" parameters as written, without the leading ';'.
    const QString& params() const { return m_params; }
    QString param(const QString& name) const;
    QString toString() const;

private:
    bool m_valid = false;
    QString m_scheme;
    QString m_user;
    QString m_host;
    int m_port = 0;
    QString m_params;
    QString m_headers;
};
