#include "data/converters/quorvix_contact_converter.h"

#include "data/converters/json_fields.h"

using J = JsonFields;

namespace {

// The five text members shared by the full form and the create answer.
QuorvixContact namesFromJson(const QJsonObject& json)
{
    QuorvixContact contact;
    contact.contactUuid = J::optionalText(json, QStringLiteral("contactUuid"));
    contact.contactNameGiven = J::optionalText(json, QStringLiteral("contactNameGiven"));
    contact.contactNameMiddle = J::optionalText(json, QStringLiteral("contactNameMiddle"));
    contact.contactNameFamily = J::optionalText(json, QStringLiteral("contactNameFamily"));
    contact.contactEmail = J::optionalText(json, QStringLiteral("contactEmail"));
    return contact;
}

} // namespace

QuorvixContact QuorvixContactConverter::quorvixContactFromJson(const QJsonObject& json)
{
    QuorvixContact contact = namesFromJson(json);
    const QJsonValue phones = json.value(QStringLiteral("phones"));
    QJsonArray list;
    if (phones.isString()) list = J::parseArray(phones.toString(), QStringLiteral("\"phones\""));
    else if (phones.isArray()) list = phones.toArray();
    else if (!phones.isUndefined() && !phones.isNull()) throw TypeError(QStringLiteral("\"phones\" is not a list"));
    for (const QJsonValue& phone : list)
        contact.phones.append(phoneNumberFromJson(J::object(phone, QStringLiteral("a \"phones\" entry"))));
    return contact;
}

PhoneNumber QuorvixContactConverter::phoneNumberFromJson(const QJsonObject& json)
{
    // Checked for their type, not kept.
    J::optionalText(json, QStringLiteral("contactPhoneUuid"));
    J::optionalText(json, QStringLiteral("phoneDescription"));
    PhoneNumber phone;
    phone.phoneLabel = J::optionalText(json, QStringLiteral("phoneLabel"));
    phone.phoneNumber = J::optionalText(json, QStringLiteral("phoneNumber")).value_or(QString());
    return phone;
}

QuorvixContact QuorvixContactConverter::newQuorvixContactFromJson(const QJsonObject& json)
{
    return namesFromJson(json);
}

QJsonObject QuorvixContactConverter::newQuorvixContactToJson(const QuorvixContact& contact)
{
    return QJsonObject{
        {QStringLiteral("contactNameGiven"), J::nullable(contact.contactNameGiven)},
        {QStringLiteral("contactNameFamily"), J::nullable(contact.contactNameFamily)},
        {QStringLiteral("contactEmail"), J::nullable(contact.contactEmail)},
        {QStringLiteral("phones"), phonesToJson(contact.phones)},
    };
}

QJsonObject QuorvixContactConverter::quorvixContactToJsonForLS(const QuorvixContact& contact)
{
    return QJsonObject{
        {QStringLiteral("contactUuid"), J::nullable(contact.contactUuid)},
        {QStringLiteral("contactNameGiven"), J::nullable(contact.contactNameGiven)},
        {QStringLiteral("contactNameMiddle"), J::nullable(contact.contactNameMiddle)},
        {QStringLiteral("contactNameFamily"), J::nullable(contact.contactNameFamily)},
        {QStringLiteral("contactEmail"), J::nullable(contact.contactEmail)},
        {QStringLiteral("phones"), phonesToJson(contact.phones)},
    };
}

QJsonArray QuorvixContactConverter::phonesToJson(const QList<PhoneNumber>& phones)
{
    QJsonArray out;
    for (const PhoneNumber& phone : phones) out.append(QJsonObject{{QStringLiteral("phoneNumber"), phone.phoneNumber}});
    return out;
}
