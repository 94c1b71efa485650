#pragma once

#include "platform/sip/sip_uri.h"

#include <QString>
#include <QStringList>

// A name-addr or addr-spec with header parameters, as in From, To,
// Contact, Route and Refer-To: "Ann Lee" <sip:ann@example.com>;tag=1.
// The one reader of addresses and their parameters (tags included): a
// quoted display name may hold escaped quotes, commas, semicolons and
// angle brackets.
class SipAddress {
public:
    static SipAddress parse(const QString& text);
    // A name-addr for our own messages: the display name quoted with its
    // backslashes and quotes escaped and its control characters dropped
    // (left out when empty), the URI's canonical text in angle brackets,
    // then `params` as given (";tag=1"). Empty when the URI is invalid.
    static QString nameAddr(const QString& displayName, const SipUri& uri, const QString& params = QString());

    // Well formed and with a valid SIP URI.
    bool isValid() const { return m_wellFormed && m_uri.isValid(); }
    // Quotes and angle brackets in place (the URI may still be invalid).
    bool isWellFormed() const { return m_wellFormed; }
    const QString& displayName() const { return m_displayName; }
    const SipUri& uri() const { return m_uri; }
    const QString& uriText() const { return m_uriText; }
    // Header parameters after the address (";tag=..", ";expires=..").
    QString param(const QString& name) const;
    // The address as read, in name-addr form, without the header
    // parameter `name` (a From or To without its tag).
    QString withoutParam(const QString& name) const;

private:
    bool m_wellFormed = false;
    QString m_displayText; // as written, quotes and escapes included
    QString m_displayName; // unquoted
    QString m_uriText;
    SipUri m_uri;
    QStringList m_params;  // raw "name=value" items
};
