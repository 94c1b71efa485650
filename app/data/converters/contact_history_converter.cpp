/*
 * Turns one history entry from JSON into a call model or a message model, chosen by its "type"
 * member. Both readers first let readCommon fill the members the two kinds share, then add their
 * own. A member of the wrong type raises an exception in the field readers, which passes up
 * through the reader and ends in jsonToHistoryModel as a null answer. A half-filled model is
 * therefore not handed out.
 */
#include "data/converters/contact_history_converter.h"

#include "data/converters/json_fields.h"
#include "data/converters/json_text_values.h"
#include "domain/models/history_call_model.h"
#include "domain/models/history_message_model.h"

#include <exception>

using J = JsonFields;
using V = JsonTextValues;

namespace {

bool absent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

// Members that must be texts when present, though nothing keeps them.
void checkTexts(const QJsonObject& json, std::initializer_list<const char*> keys)
{
    // The value is dropped; the call matters for the exception it raises when a member is present,
    // not null and not a text.
    for (const char* key : keys) J::optionalText(json, QLatin1String(key));
}

// Can throw with `entry` partly filled; readCall and readMessage let the exception pass and so
// give the model up.
void readCommon(const QJsonObject& json, HistoryModel& entry)
{
    entry.uuid = J::optionalText(json, QStringLiteral("uuid"));
    entry.destinationNumber = J::optionalText(json, QStringLiteral("destination_number"));
    entry.destinationDescription = J::optionalText(json, QStringLiteral("destination_description"));
    checkTexts(json, {"destination_uuid"});
    entry.date = V::optionalLocalDateTime(json, QStringLiteral("date"));
}

std::shared_ptr<HistoryModel> readCall(const QJsonObject& json)
{
    auto call = std::make_shared<HistoryCallModel>();
    readCommon(json, *call);
    call->callDirection = J::optionalText(json, QStringLiteral("call_direction")).value_or(QStringLiteral("undefined"));
    const QJsonValue duration = json.value(QStringLiteral("call_duration"));
    // Lenient, unlike the text members: the number 75 and the text "75" both give 75, while 12.5,
    // "abc" or a missing member give 0 and the entry stays.
    call->callDuration = V::intOf(duration).value_or(0);
    call->callRecordPath = J::optionalText(json, QStringLiteral("call_record_path"));
    const QJsonValue missed = json.value(QStringLiteral("call_missed_call"));
    // Its text form is "true": the bool or the text.
    call->callMissed = (missed.isBool() && missed.toBool()) || (missed.isString() && missed.toString() == QLatin1String("true"));
    call->extension = J::optionalText(json, QStringLiteral("extension"));
    call->extensionEffectiveCallerIdName = J::optionalText(json, QStringLiteral("extension_effective_caller_id_name"));
    checkTexts(json, {"call_caller_id_name", "call_caller_id_number", "call_caller_destination",
                      "call_destination_number", "call_record_name", "extension_uuid"});
    // Read for its check alone: an end stamp that does not parse drops the entry, as a bad "date"
    // does.
    V::optionalLocalDateTime(json, QStringLiteral("call_end_stamp"));
    return call;
}

std::shared_ptr<HistoryModel> readMessage(const QJsonObject& json)
{
    auto message = std::make_shared<HistoryMessageModel>();
    readCommon(json, *message);
    message->messageType = J::optionalText(json, QStringLiteral("message_type"));
    message->messageText = J::optionalText(json, QStringLiteral("message_text"));
    const QJsonValue status = json.value(QStringLiteral("message_status_id"));
    // A number becomes its decimal text, 3 giving "3"; a whole number beyond 64 bits, such as
    // 1e300, throws and drops the entry.
    message->messageStatusId = absent(status) ? QString() : J::textForm(status);
    message->messageMediaUuid = J::optionalText(json, QStringLiteral("message_media_uuid"));
    message->messageMediaType = J::optionalText(json, QStringLiteral("message_media_type"));
    message->messageMediaUrl = J::optionalText(json, QStringLiteral("message_media_url"));
    message->userEmail = J::optionalText(json, QStringLiteral("user_email"));
    message->userName = J::optionalText(json, QStringLiteral("user_name"));
    message->userLastname = J::optionalText(json, QStringLiteral("user_lastname"));
    checkTexts(json, {"message_direction", "message_from", "message_to", "message_status_name",
                      "message_media_file_name"});
    return message;
}

} // namespace

std::shared_ptr<HistoryModel> ContactHistoryConverter::jsonToHistoryModel(const QJsonObject& json)
{
    const QJsonValue type = json.value(QStringLiteral("type"));
    if (type.isUndefined()) return nullptr;
    // None for a number without an exact text form; that equals neither kind below, so the entry
    // ends as null.
    const std::optional<QString> kind = V::textFormOf(type);
    try {
        if (kind == QLatin1String("call")) return readCall(json);
        if (kind == QLatin1String("message")) return readMessage(json);
    } catch (const std::exception&) {
        // One unreadable entry is left out, not the whole history.
    }
    return nullptr;
}
