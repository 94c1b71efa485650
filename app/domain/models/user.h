#pragma once

#include "domain/models/domain.h"
#include "domain/models/sip_config_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The signed-in user.
struct User {
    QString id;
    std::optional<QString> email;
    QString name;
    QString lastName;
    QList<Domain> domainsUsers;
    QStringList roles;  // role names; the access flags come from them
    std::optional<QString> domain;  // uuid of the current domain
    std::optional<QString> phoneNumber;
    std::optional<SipConfigModel> sipConfig;  // only in the sign-in form
    std::optional<QString> timezone;
    bool isGoogleAuthenticatorEnabled = false;

    QString fullName() const { return name + QLatin1Char(' ') + lastName; }
};
