#pragma once

#include "platform/sip/sip_uri.h"

#include <QString>

// A name-addr or addr-spec with header parameters, as in From, To,
// Contact, Route and Refer-To: "Ann Lee" <sip:ann@example.com>;tag=1.
class SipAddress {
public:
    static SipAddress parse(const QString& text);

    bool isValid() const { return m_uri.isValid(); }
    const QString& displayName() const { return m_displayName; }
    const SipUri& uri() const { return m_uri; }
    const QString& uriText() const { return m_uriText; }
    // Header parameters after the address (";tag=..", ";expires=..").
    QString param(const QString& name) const;

private:
    QString m_displayName;
    QString m_uriText;
    SipUri m_uri;
    QString m_params;
};
