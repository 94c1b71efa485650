#pragma once

#include "domain/models/block_number.h"
#include "domain/models/voice_mail_info_model.h"
#include "domain/models/voice_mail_model.h"

#include <QJsonObject>

// JSON forms of voicemail messages: the service's form and the cache form.
// Reads raise TypeError as CallConverter's do.
class VoiceMailConverter {
public:
    // A voicemail of the service or of the cache (one reader for both).
    // "messageLength" is a text holding seconds (0 when absent, null or not
    // a number).
    static VoiceMailModel voiceMailFromJson(const QJsonObject& json);
    static QJsonObject voiceMailToJson(const VoiceMailModel& voiceMail);

    // "voicemailEnabled" is true for the text "true" (the service's form)
    // and for true (the cache form).
    static VoiceMailInfoModel voiceMailInfoModelFromJson(const QJsonObject& json);
    static QJsonObject voiceMailInfoModelToJson(const VoiceMailInfoModel& info);

    // The same reading as CallConverter::blockNumberFromJson.
    static BlockNumber blockNumberFromJson(const QJsonObject& json);
};
