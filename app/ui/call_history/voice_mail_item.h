#pragma once

#include "domain/models/voice_mail_model.h"

// A row of the voicemail list: the message and its position in the list the
// controller received. Rows are always drawn in their one-line form.
struct VoiceMailItem {
    VoiceMailModel voiceMail;
    int index = 0;
    bool expanded = false;

    bool operator==(const VoiceMailItem&) const = default;
};
