#pragma once

#include "domain/models/message_thread.h"
#include "ui/base/list_view/row_menu.h"
#include "ui/message/message_thread_row_delegate.h"

#include <QDateTime>
#include <QList>

class AccessManager;
class QWidget;

// The entries of a conversation row's menu (RowMenu::Entry::id).
enum class MessageThreadMenuEntry { markUnread, pin, unpin, call, viewInfo, copyNumber, delete_ };

// What the conversation rows show and offer, made from their threads.
// Names, numbers and message texts come from the network: they are kept as
// plain one-line texts (line breaks become blanks) and never cut here.
namespace MessageThreadRows {

// The external name when not empty, else the external number; a US number
// in its display form.
QString name(const MessageThread& thread);
// The last message text on one line, or the camera sign without one.
QString lastMessage(const MessageThread& thread);
// At least one unread message, or marked unread.
bool isUnread(const MessageThread& thread);
// The count up to 99, "99+" from 100, an empty pill when only marked unread,
// none otherwise.
std::optional<QString> unreadBadge(const MessageThread& thread);
// The first characters of the first two words of the trimmed name, upper
// case; "?" for an empty name.
QString initials(const QString& name);
// The avatar's initials: none (the person icon) for an empty name or one
// that is a possible phone number.
QString avatarInitials(const MessageThread& thread);
// The badge of the last message's channel, or of its provider without one.
MessageChannelIcon::Kind channel(const MessageThread& thread);
// `context` gives the language of the time label, which reads as at `now`.
MessageThreadRow row(const MessageThread& thread, const QWidget* context,
                     const QDateTime& now = QDateTime::currentDateTime());

// In order, each under its condition: mark as unread (the thread has inbound
// messages), pin or unpin, call (call role), view info, copy the number,
// delete (remove-texting role).
QList<MessageThreadMenuEntry> menu(const MessageThread& thread, const AccessManager& access);
// The menu's entries with their localized labels and glyphs.
QList<RowMenu::Entry> menuEntries(const QList<MessageThreadMenuEntry>& entries);

}  // namespace MessageThreadRows
