#include "data/converters/user_converter.h"

#include "data/converters/json_fields.h"

#include <QJsonArray>

#include <climits>

using J = JsonFields;

namespace {
QStringList roleNames(const QJsonObject& json)
{
    return J::textList(J::requiredList(json, QStringLiteral("roles")), QStringLiteral("a \"roles\" entry"));
}
} // namespace

LoginModel UserConverter::loginFrom(const QJsonObject& json)
{
    LoginModel model;
    model.token = tokenFromJson(json);
    const QJsonValue user = json.value(QStringLiteral("user"));
    if (!user.isUndefined() && !user.isNull()) model.user = userFromJson(J::object(user, QStringLiteral("\"user\"")));
    const QJsonValue realtime = json.value(QStringLiteral("realtime"));
    if (!realtime.isUndefined() && !realtime.isNull())
        model.realTimeConfiguration = realTimeConfigurationFromJson(J::object(realtime, QStringLiteral("\"realtime\"")));
    model.twoFaEnabled = J::requiredBool(json, QStringLiteral("two_fa_enabled"));
    model.authCompleted = J::requiredBool(json, QStringLiteral("auth_completed"));
    return model;
}

int UserConverter::messageLength(const QJsonObject& json)
{
    const QJsonValue user = json.value(QStringLiteral("user"));
    if (!user.isObject()) return kDefaultMessageLength;
    const std::optional<qint64> size = J::wholeNumber(user.toObject().value(QStringLiteral("msg_size")), INT_MIN, INT_MAX);
    return size ? static_cast<int>(*size) : kDefaultMessageLength;
}

User UserConverter::userFromJson(const QJsonObject& json)
{
    User user;
    user.id = J::textForm(json.value(QStringLiteral("id")), QStringLiteral("\"id\""));
    user.domain = J::optionalText(json, QStringLiteral("domain"));
    user.roles = roleNames(json);
    const QJsonValue extension = json.value(QStringLiteral("extension"));
    if (!extension.isUndefined() && !extension.isNull())
        user.sipConfig = sipConfigModelFromJson(J::object(extension, QStringLiteral("\"extension\"")));
    user.email = J::optionalText(json, QStringLiteral("email"));
    return user;
}

User UserConverter::fullUserFromJson(const QJsonObject& json)
{
    User user;
    user.id = J::textForm(json.value(QStringLiteral("id")), QStringLiteral("\"id\""));
    user.domain = J::optionalText(json, QStringLiteral("domain"));
    user.roles = roleNames(json);
    user.name = J::requiredText(json, QStringLiteral("name"));
    user.email = J::optionalText(json, QStringLiteral("email"));
    user.lastName = J::requiredText(json, QStringLiteral("lastname"));
    user.phoneNumber = J::optionalText(json, QStringLiteral("phone_number"));
    for (const QJsonValue& entry : J::requiredList(json, QStringLiteral("domainsUsers")))
        user.domainsUsers.append(domainFromJson(J::object(entry, QStringLiteral("a \"domainsUsers\" entry"))));
    user.timezone = J::optionalText(json, QStringLiteral("timezone"));
    user.isGoogleAuthenticatorEnabled = J::optionalBool(json, QStringLiteral("isGoogleAuthenticatorEnabled"));
    return user;
}

Domain UserConverter::domainFromJson(const QJsonObject& json)
{
    const QJsonObject d = J::object(json.value(QStringLiteral("domain")), QStringLiteral("\"domain\""));
    Domain domain;
    domain.domainName = J::requiredText(d, QStringLiteral("domainName"));
    domain.domainUuid = J::requiredText(d, QStringLiteral("domainUuid"));
    domain.domainDescription = J::optionalText(d, QStringLiteral("domainDescription"));
    return domain;
}

Token UserConverter::tokenFromJson(const QJsonObject& json)
{
    return Token{J::requiredText(json, QStringLiteral("token")), J::optionalText(json, QStringLiteral("refresh_token"))};
}

QJsonObject UserConverter::tokenToJson(const Token& token)
{
    return QJsonObject{{QStringLiteral("token"), token.token},
                       {QStringLiteral("refresh_token"), token.refreshToken.value_or(QString())}};
}

SipConfigModel UserConverter::sipConfigModelFromJson(const QJsonObject& json)
{
    return SipConfigModel{J::requiredText(json, QStringLiteral("extension")),
                          J::requiredText(json, QStringLiteral("password")),
                          J::requiredText(json, QStringLiteral("user"))};
}

QJsonObject UserConverter::sipConfigToLocalStorage(const SipConfigModel& model)
{
    return QJsonObject{{QStringLiteral("extension"), model.extension},
                       {QStringLiteral("password"), model.password},
                       {QStringLiteral("user"), model.user}};
}

RealTimeConfiguration UserConverter::realTimeConfigurationFromJson(const QJsonObject& json)
{
    return RealTimeConfiguration{J::requiredText(json, QStringLiteral("mercure_hub")),
                                 J::requiredText(json, QStringLiteral("token")),
                                 J::textList(J::requiredList(json, QStringLiteral("topics")), QStringLiteral("a \"topics\" entry"))};
}

QJsonObject UserConverter::realTimeConfigurationToLocalStorage(const RealTimeConfiguration& config)
{
    return QJsonObject{{QStringLiteral("token"), config.token},
                       {QStringLiteral("mercure_hub"), config.mercureHub},
                       {QStringLiteral("topics"), J::toText(QJsonArray::fromStringList(config.topics))}};
}

RealTimeConfiguration UserConverter::realTimeConfigurationFromLocalStorage(const QJsonObject& json)
{
    const QString topics = J::requiredText(json, QStringLiteral("topics"));
    return RealTimeConfiguration{J::requiredText(json, QStringLiteral("mercure_hub")),
                                 J::requiredText(json, QStringLiteral("token")),
                                 J::textList(J::parseArray(topics, QStringLiteral("\"topics\"")))};
}

QJsonObject UserConverter::userToJsonLocalStorage(const User& user)
{
    QJsonArray domains;
    for (const Domain& d : user.domainsUsers) {
        domains.append(J::toText(QJsonObject{{QStringLiteral("domainName"), d.domainName},
                                             {QStringLiteral("domainUuid"), d.domainUuid},
                                             {QStringLiteral("domainDescription"), J::nullable(d.domainDescription)}}));
    }
    return QJsonObject{
        {QStringLiteral("domain"), J::nullable(user.domain)},
        {QStringLiteral("email"), J::nullable(user.email)},
        {QStringLiteral("id"), user.id},
        {QStringLiteral("roles"), J::toText(QJsonArray::fromStringList(user.roles))},
        {QStringLiteral("name"), user.name},
        {QStringLiteral("lastName"), user.lastName},
        {QStringLiteral("domains"), domains},
        {QStringLiteral("phone_number"), J::nullable(user.phoneNumber)},
        {QStringLiteral("timezone"), J::nullable(user.timezone)},
        {QStringLiteral("isGoogleAuthenticatorEnabled"), user.isGoogleAuthenticatorEnabled},
    };
}

User UserConverter::userFromJsonLocalStorage(const QJsonObject& json)
{
    User user;
    user.id = J::requiredText(json, QStringLiteral("id"));
    user.name = J::requiredText(json, QStringLiteral("name"));
    user.lastName = J::requiredText(json, QStringLiteral("lastName"));
    user.domain = J::optionalText(json, QStringLiteral("domain"));
    user.email = J::optionalText(json, QStringLiteral("email"));
    user.phoneNumber = J::optionalText(json, QStringLiteral("phone_number"));
    user.timezone = J::optionalText(json, QStringLiteral("timezone"));
    user.roles = J::textList(J::parseArray(J::requiredText(json, QStringLiteral("roles")), QStringLiteral("\"roles\"")));
    for (const QJsonValue& entry : J::requiredList(json, QStringLiteral("domains"))) {
        if (!entry.isString()) throw TypeError(QStringLiteral("a \"domains\" entry is not a text"));
        const QJsonObject d = J::parseObject(entry.toString(), QStringLiteral("a \"domains\" entry"));
        Domain domain;
        domain.domainName = J::requiredText(d, QStringLiteral("domainName"));
        domain.domainUuid = J::requiredText(d, QStringLiteral("domainUuid"));
        domain.domainDescription = J::optionalText(d, QStringLiteral("domainDescription"));
        user.domainsUsers.append(domain);
    }
    user.isGoogleAuthenticatorEnabled = J::optionalBool(json, QStringLiteral("isGoogleAuthenticatorEnabled"));
    return user;
}
