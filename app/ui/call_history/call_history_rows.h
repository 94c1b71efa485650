#pragma once

#include "ui/call_history/call_history_row_delegate.h"
#include "ui/call_history/call_item.h"
#include "ui/call_history/call_row_actions.h"
#include "ui/call_history/voice_mail_item.h"

class AccessManager;
class QWidget;

// What the recents and voicemail rows show, made from their items.
namespace CallHistoryRows {

QString name(const CallItem& item);
QString name(const VoiceMailItem& item);
CallRowFacts facts(const CallItem& item);
CallRowFacts facts(const VoiceMailItem& item);
// `context` gives the language of the time label.
CallHistoryRow row(const CallItem& item, const AccessManager& access, const QWidget* context);
CallHistoryRow row(const VoiceMailItem& item, const AccessManager& access, const QWidget* context);

}  // namespace CallHistoryRows
