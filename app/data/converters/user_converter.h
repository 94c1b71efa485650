#pragma once

#include "domain/models/domain.h"
#include "domain/models/real_time_configuration.h"
#include "domain/models/sip_config_model.h"
#include "domain/models/token.h"
#include "domain/models/user.h"

#include <QJsonObject>
#include <QString>

// JSON forms of the sign-in models. Reads raise TypeError when a required
// member is missing or has the wrong type.
class UserConverter {
public:
    // {"token", "refresh_token"}: the refresh token may be null or absent.
    static Token tokenFromJson(const QJsonObject& json);
    // The refresh token becomes "" when there is none.
    static QJsonObject tokenToJson(const Token& token);

    // {"extension", "password", "user"}, all required texts.
    static SipConfigModel sipConfigModelFromJson(const QJsonObject& json);
    static QJsonObject sipConfigToLocalStorage(const SipConfigModel& model);

    // {"mercure_hub", "token", "topics": [..]} as the server sends it.
    static RealTimeConfiguration realTimeConfigurationFromJson(const QJsonObject& json);
    // {"token", "mercure_hub", "topics": JSON text of the list}.
    static QJsonObject realTimeConfigurationToLocalStorage(const RealTimeConfiguration& config);
    static RealTimeConfiguration realTimeConfigurationFromLocalStorage(const QJsonObject& json);

    // The stored user form; it does not keep the SIP account.
    static QJsonObject userToJsonLocalStorage(const User& user);
    static User userFromJsonLocalStorage(const QJsonObject& json);
};
