#pragma once

#include <QString>

// The SIP account of the user's extension.
struct SipConfigModel {
    QString extension;  // SIP user part / extension number
    QString password;   // SIP digest password
    QString user;       // SIP authorisation user

    bool operator==(const SipConfigModel&) const = default;
};
