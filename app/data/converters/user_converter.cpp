#include "data/converters/user_converter.h"

#include "data/converters/json_fields.h"

#include <QJsonArray>

using J = JsonFields;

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
                                 J::textList(J::requiredList(json, QStringLiteral("topics")))};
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
