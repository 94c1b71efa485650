#pragma once

#include "domain/models/real_time_configuration.h"
#include "domain/models/token.h"
#include "domain/models/user.h"

#include <QHash>
#include <QString>

#include <optional>

// The answer of a sign-in, second-factor check or domain change.
struct LoginModel {
    Token token;
    std::optional<User> user;
    std::optional<RealTimeConfiguration> realTimeConfiguration;
    bool twoFaEnabled = false;   // the account uses a second factor
    bool authCompleted = false;  // second factor passed or not needed
    // Response headers of the sign-in request, names in lower case.
    std::optional<QHash<QString, QString>> headers;

    // The first ";"-separated part of the first "set-cookie" header when it
    // is the PHPSESSID cookie; absent otherwise. Repeated "set-cookie"
    // headers arrive joined by "\n": a later cookie never counts.
    std::optional<QString> getExtraInfoForTwoFactor() const
    {
        if (!headers) return std::nullopt;
        const auto it = headers->constFind(QStringLiteral("set-cookie"));
        if (it == headers->constEnd()) return std::nullopt;
        const QString first = it.value().section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(';'), 0, 0);
        if (!first.contains(QLatin1String("PHPSESSID"))) return std::nullopt;
        return first;
    }
};
