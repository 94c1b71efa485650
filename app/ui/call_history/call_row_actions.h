#pragma once

#include <QList>

class AccessManager;

// What a recent-call or voicemail row offers, from its facts and the user's
// roles: the buttons in the row and the entries of its menu.
struct CallRowFacts {
    bool blocked = false;
    bool hasContact = false;
    bool hasRecording = false;
    // A voicemail row: play and download always.
    bool voicemail = false;
};

enum class CallRowButton { call = 1, message, history, menu, play, download };

struct CallRowButtonSpec {
    CallRowButton button;
    bool enabled = true;

    bool operator==(const CallRowButtonSpec&) const = default;
};

enum class CallRowMenuEntry { editContact, addContact, message, block, unblock, history, call };

// In order: call and message (with their roles; disabled while blocked),
// history, the menu, then play and download (a recording, or a voicemail).
QList<CallRowButtonSpec> callRowButtons(const CallRowFacts& facts, const AccessManager& access);
// In order, each under its condition: edit or add contact (not blocked),
// message (texting role, not blocked), unblock or block (call-block role),
// history, call (call role, not blocked).
QList<CallRowMenuEntry> callRowMenu(const CallRowFacts& facts, const AccessManager& access);
