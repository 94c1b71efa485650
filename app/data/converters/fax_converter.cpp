/*
 * Converts faxes, their status and fax lines between JSON and the domain models, and builds the
 * bodies sent for a line edit and a new fax. Readers go member by member through JsonFields and
 * let its TypeError pass to the caller, so a model comes back complete or not at all. The writers
 * of faxes, statuses and lines produce what the matching reader accepts, with null for an unset
 * optional member, which reads back as unset. A change to a member's form has to be made on both
 * sides.
 */
#include "data/converters/fax_converter.h"

#include "data/converters/json_fields.h"
#include "domain/exceptions/type_error.h"

#include <QDateTime>

namespace {

// Readers and writers share these names, so a stored copy is looked up under the spelling it was
// written with.
const QString kFaxFileUuid = QStringLiteral("faxFileUuid");
const QString kFaxMode = QStringLiteral("faxMode");
const QString kFaxDestination = QStringLiteral("faxDestination");
const QString kFaxFileType = QStringLiteral("faxFileType");
const QString kFaxCallerIdName = QStringLiteral("faxCallerIdName");
const QString kFaxCallerIdNumber = QStringLiteral("faxCallerIdNumber");
const QString kFaxDate = QStringLiteral("faxDate");
const QString kFaxEpoch = QStringLiteral("faxEpoch");
const QString kRecipientName = QStringLiteral("recipientName");
const QString kNotes = QStringLiteral("notes");
const QString kStatus = QStringLiteral("status");
const QString kFaxUuid = QStringLiteral("faxUuid");
const QString kFaxName = QStringLiteral("faxName");
const QString kFaxEmail = QStringLiteral("faxEmail");

// Reads `key` in local time: none when missing or null, TypeError when empty or malformed. A text
// without zone is taken as local already; one with a zone is converted, so 10:00:00Z gives 12:00
// where the clock is two hours ahead of UTC.
std::optional<QDateTime> localDateTime(const QJsonObject& json, const QString& key)
{
    const std::optional<QString> text = JsonFields::optionalText(json, key);
    if (!text) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid()) throw TypeError(QStringLiteral("\"%1\" is not a date-time").arg(key));
    return parsed.toLocalTime();
}

} // namespace

// Missing or null members fall back to 0 and an empty name; a member of the wrong type still
// throws.
FaxStatus FaxConverter::faxStatusFromJson(const QJsonObject& json)
{
    FaxStatus status;
    status.id = JsonFields::optionalInt(json, QStringLiteral("id")).value_or(0);
    status.name = JsonFields::optionalText(json, QStringLiteral("name")).value_or(QString());
    return status;
}

FaxModel FaxConverter::faxFromJson(const QJsonObject& json)
{
    FaxModel fax;
    fax.faxFileUuid = JsonFields::optionalText(json, kFaxFileUuid);
    fax.faxMode = JsonFields::optionalText(json, kFaxMode);
    fax.faxDestination = JsonFields::optionalText(json, kFaxDestination);
    fax.faxFileType = JsonFields::optionalText(json, kFaxFileType);
    fax.faxCallerIdName = JsonFields::optionalText(json, kFaxCallerIdName);
    fax.faxCallerIdNumber = JsonFields::optionalText(json, kFaxCallerIdNumber);
    fax.faxDate = localDateTime(json, kFaxDate);
    if (const std::optional<QString> epoch = JsonFields::optionalText(json, kFaxEpoch)) {
        bool ok = false;
        // The whole text must be a decimal number within 64 bits: "12a" and an empty text throw
        // instead of passing as 0. A JSON number is refused one step earlier, by optionalText.
        fax.faxEpoch = epoch->toLongLong(&ok, 10);
        if (!ok) throw TypeError(QStringLiteral("\"faxEpoch\" is not a decimal text"));
    }
    fax.recipientName = JsonFields::optionalText(json, kRecipientName);
    fax.notes = JsonFields::optionalText(json, kNotes);
    // Missing and null both leave the status unset; any other value that is not an object throws.
    const QJsonValue status = json.value(kStatus);
    if (!status.isUndefined() && !status.isNull())
        fax.status = faxStatusFromJson(JsonFields::object(status, QStringLiteral("\"status\"")));
    return fax;
}

QJsonObject FaxConverter::faxStatusToJson(const FaxStatus& status)
{
    return QJsonObject{{QStringLiteral("id"), status.id}, {QStringLiteral("name"), status.name}};
}

QJsonObject FaxConverter::faxToJson(const FaxModel& fax)
{
    QJsonObject json;
    json.insert(kFaxCallerIdName, JsonFields::nullable(fax.faxCallerIdName));
    json.insert(kFaxCallerIdNumber, JsonFields::nullable(fax.faxCallerIdNumber));
    // Converting to local time first is what keeps the zone off the text: a UTC date-time would be
    // written with a "Z". localDateTime reads a text without zone as local time, so the pair
    // agrees.
    json.insert(kFaxDate, fax.faxDate ? QJsonValue(fax.faxDate->toLocalTime().toString(Qt::ISODateWithMs))
                                      : QJsonValue(QJsonValue::Null));
    json.insert(kFaxDestination, JsonFields::nullable(fax.faxDestination));
    // Written as text because faxFromJson refuses a number here.
    json.insert(kFaxEpoch, QString::number(fax.faxEpoch));
    json.insert(kFaxFileType, JsonFields::nullable(fax.faxFileType));
    json.insert(kFaxFileUuid, JsonFields::nullable(fax.faxFileUuid));
    json.insert(kFaxMode, JsonFields::nullable(fax.faxMode));
    json.insert(kNotes, JsonFields::nullable(fax.notes));
    json.insert(kRecipientName, JsonFields::nullable(fax.recipientName));
    json.insert(kStatus, fax.status ? QJsonValue(faxStatusToJson(*fax.status)) : QJsonValue(QJsonValue::Null));
    return json;
}

// Number, name and uuid must be present as texts, though an empty text passes; caller name and
// e-mail may be missing or null.
FaxConfiguration FaxConverter::faxConfigurationFromJson(const QJsonObject& json)
{
    FaxConfiguration configuration;
    configuration.faxCallerIdNumber = JsonFields::requiredText(json, kFaxCallerIdNumber);
    configuration.faxName = JsonFields::requiredText(json, kFaxName);
    configuration.faxUuid = JsonFields::requiredText(json, kFaxUuid);
    configuration.faxCallerIdName = JsonFields::optionalText(json, kFaxCallerIdName);
    configuration.faxEmail = JsonFields::optionalText(json, kFaxEmail);
    return configuration;
}

QJsonObject FaxConverter::faxConfigurationToJson(const FaxConfiguration& configuration)
{
    return QJsonObject{{kFaxCallerIdNumber, configuration.faxCallerIdNumber},
                       {kFaxCallerIdName, JsonFields::nullable(configuration.faxCallerIdName)},
                       {kFaxEmail, JsonFields::nullable(configuration.faxEmail)},
                       {kFaxName, configuration.faxName},
                       {kFaxUuid, configuration.faxUuid}};
}

// Sends faxName under the key "faxCallerIdName"; the model's own faxCallerIdName is not sent. With
// no "faxName", "faxUuid" or number in it, this body cannot be read back by
// faxConfigurationFromJson.
QJsonObject FaxConverter::faxConfigurationToJsonForEdit(const FaxConfiguration& configuration)
{
    return QJsonObject{{kFaxEmail, JsonFields::nullable(configuration.faxEmail)},
                       {kFaxCallerIdName, configuration.faxName}};
}

// A list of pairs, since a QJsonObject sorts its members by key and would lose the sending order.
QList<QPair<QString, QString>> FaxConverter::newFaxToJson(const NewFaxModel& fax)
{
    return {{kFaxDestination, fax.faxDestination},
            {kRecipientName, fax.recipientName},
            {kFaxCallerIdNumber, fax.faxCallerIdNumber},
            {kNotes, fax.notes}};
}
