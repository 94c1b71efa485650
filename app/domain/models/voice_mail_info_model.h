#pragma once

#include <QString>

#include <optional>

// The voicemail box a message belongs to.
struct VoiceMailInfoModel {
    QString voicemailUuid;
    QString voicemailId;
    QString voicemailMailTo;
    bool voicemailEnabled = false;
    std::optional<QString> voicemailDescription;

    bool operator==(const VoiceMailInfoModel&) const = default;
};
