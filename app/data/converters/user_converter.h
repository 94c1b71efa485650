#pragma once

#include "domain/models/domain.h"
#include "domain/models/login_model.h"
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
    // The message length used when the server names none.
    static constexpr int kDefaultMessageLength = 320;

    // A sign-in, second-factor or domain-change answer: the tokens at the top
    // level, "user" and "realtime" when present and not null, and the two
    // required flags "two_fa_enabled" and "auth_completed".
    static LoginModel loginFrom(const QJsonObject& json);
    // json["user"]["msg_size"] when it is an integer, else 320. Never throws.
    static int messageLength(const QJsonObject& json);
    // The "user" object of the sign-in answers.
    static User userFromJson(const QJsonObject& json);
    // The answer of "/api/users/me".
    static User fullUserFromJson(const QJsonObject& json);
    // One "domainsUsers" element: its member "domain".
    static Domain domainFromJson(const QJsonObject& json);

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
