#include "ui/call_history/call_row_actions.h"

#include "access/access_manager.h"

QList<CallRowButtonSpec> callRowButtons(const CallRowFacts& facts, const AccessManager& access)
{
    QList<CallRowButtonSpec> out;
    if (access.hasCallAccess()) out.append({CallRowButton::call, !facts.blocked});
    if (access.hasTextingAccess()) out.append({CallRowButton::message, !facts.blocked});
    out.append({CallRowButton::history, true});
    out.append({CallRowButton::menu, true});
    if (facts.voicemail || facts.hasRecording) {
        out.append({CallRowButton::play, true});
        out.append({CallRowButton::download, true});
    }
    return out;
}

QList<CallRowMenuEntry> callRowMenu(const CallRowFacts& facts, const AccessManager& access)
{
    QList<CallRowMenuEntry> out;
    if (!facts.blocked) out.append(facts.hasContact ? CallRowMenuEntry::editContact : CallRowMenuEntry::addContact);
    if (access.hasTextingAccess() && !facts.blocked) out.append(CallRowMenuEntry::message);
    if (access.hasCallBlockAccess()) out.append(facts.blocked ? CallRowMenuEntry::unblock : CallRowMenuEntry::block);
    out.append(CallRowMenuEntry::history);
    if (access.hasCallAccess() && !facts.blocked) out.append(CallRowMenuEntry::call);
    return out;
}
