#include "data/converters/voice_mail_converter.h"

#include "data/converters/call_converter.h"
#include "data/converters/json_fields.h"
#include "data/converters/json_text_values.h"
#include "data/converters/quorvix_contact_converter.h"

using J = JsonFields;
using V = JsonTextValues;

VoiceMailModel VoiceMailConverter::voiceMailFromJson(const QJsonObject& json)
{
    VoiceMailModel vm;
    if (const auto contact = V::optionalObject(json, QStringLiteral("contact")))
        vm.contact = QuorvixContactConverter::quorvixContactFromJson(*contact);
    vm.callerIdName = J::optionalText(json, QStringLiteral("callerIdName"));
    vm.callerIdNumber = J::optionalText(json, QStringLiteral("callerIdNumber"));
    vm.createdEpoch = V::optionalLocalDateTime(json, QStringLiteral("createdEpoch"));
    vm.readEpoch = V::optionalLocalDateTime(json, QStringLiteral("readEpoch"));
    if (const auto length = J::optionalText(json, QStringLiteral("messageLength")))
        vm.messageLength = V::parseReal(*length).value_or(0);
    vm.voicemailMessageUuid = J::requiredText(json, QStringLiteral("voicemailMessageUuid"));
    if (const auto info = V::optionalObject(json, QStringLiteral("voicemail")))
        vm.voicemail = voiceMailInfoModelFromJson(*info);
    if (const auto block = V::optionalObject(json, QStringLiteral("callBlock"))) vm.callBlock = blockNumberFromJson(*block);
    return vm;
}

QJsonObject VoiceMailConverter::voiceMailToJson(const VoiceMailModel& vm)
{
    return QJsonObject{
        {QStringLiteral("contact"),
         vm.contact ? QJsonValue(QuorvixContactConverter::quorvixContactToJsonForLS(*vm.contact))
                    : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("callerIdName"), J::nullable(vm.callerIdName)},
        {QStringLiteral("callerIdNumber"), J::nullable(vm.callerIdNumber)},
        {QStringLiteral("createdEpoch"), V::isoTextOrNull(vm.createdEpoch)},
        {QStringLiteral("messageLength"), V::realText(vm.messageLength)},
        {QStringLiteral("readEpoch"), V::isoTextOrNull(vm.readEpoch)},
        {QStringLiteral("voicemailMessageUuid"), vm.voicemailMessageUuid},
        {QStringLiteral("voicemail"),
         vm.voicemail ? QJsonValue(voiceMailInfoModelToJson(*vm.voicemail)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("callBlock"),
         vm.callBlock ? QJsonValue(CallConverter::blockNumberToJson(*vm.callBlock)) : QJsonValue(QJsonValue::Null)},
    };
}

VoiceMailInfoModel VoiceMailConverter::voiceMailInfoModelFromJson(const QJsonObject& json)
{
    VoiceMailInfoModel info;
    info.voicemailDescription = J::optionalText(json, QStringLiteral("voicemailDescription"));
    // The service sends the text "true"; the cache form holds a bool.
    const QJsonValue enabled = json.value(QStringLiteral("voicemailEnabled"));
    info.voicemailEnabled = (enabled.isString() && enabled.toString() == QLatin1String("true"))
                         || (enabled.isBool() && enabled.toBool());
    info.voicemailId = J::optionalText(json, QStringLiteral("voicemailId")).value_or(QString());
    info.voicemailMailTo = J::optionalText(json, QStringLiteral("voicemailMailTo")).value_or(QString());
    info.voicemailUuid = J::optionalText(json, QStringLiteral("voicemailUuid")).value_or(QString());
    return info;
}

QJsonObject VoiceMailConverter::voiceMailInfoModelToJson(const VoiceMailInfoModel& info)
{
    return QJsonObject{
        {QStringLiteral("voicemailDescription"), J::nullable(info.voicemailDescription)},
        {QStringLiteral("voicemailEnabled"), info.voicemailEnabled},
        {QStringLiteral("voicemailId"), info.voicemailId},
        {QStringLiteral("voicemailMailTo"), info.voicemailMailTo},
        {QStringLiteral("voicemailUuid"), info.voicemailUuid},
    };
}

BlockNumber VoiceMailConverter::blockNumberFromJson(const QJsonObject& json)
{
    return CallConverter::blockNumberFromJson(json);
}
