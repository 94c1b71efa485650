/*
 * Holds one voicemail message as a plain value, with its box, contact and block entry nested in it
 * and left empty when there is none.
 */
#pragma once

#include "domain/models/block_number.h"
#include "domain/models/quorvix_contact.h"
#include "domain/models/voice_mail_info_model.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One voicemail message. Dates are local date-times.
struct VoiceMailModel {
    QString voicemailMessageUuid;
    std::optional<VoiceMailInfoModel> voicemail;
    std::optional<QDateTime> createdEpoch;
    std::optional<QDateTime> readEpoch;
    std::optional<QString> callerIdName;
    std::optional<QString> callerIdNumber;
    double messageLength = 0;  // seconds
    std::optional<QuorvixContact> contact;
    std::optional<BlockNumber> callBlock;

    // Two absent optionals count as equal, an absent and a present one as different.
    bool operator==(const VoiceMailModel&) const = default;
};
