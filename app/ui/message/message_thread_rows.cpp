#include "ui/message/message_thread_rows.h"

#include "access/access_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/message/conversation/entity_detector.h"
#include "utils/app_utils.h"

#include <algorithm>


namespace MessageThreadRows {

namespace {

// A text of the network on one line: each line break a blank. U+009C, which
// the toolkit's eliding reads as a separator of alternative texts, is shown
// as the replacement character, so a text is always shown as it stands.
bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString oneLine(const QString& text)
{
    const auto special = [](QChar c) { return isLineBreak(c.unicode()) || c.unicode() == 0x9C; };
    if (std::none_of(text.begin(), text.end(), special)) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        if (isLineBreak(c)) out.append(QLatin1Char(' '));
        else if (c == 0x9C) out.append(QChar(QChar::ReplacementCharacter));
        else out.append(QChar(c));
    }
    return out;
}

QString firstCharacter(const QString& word)
{
    if (word.isEmpty()) return {};
    const qsizetype length = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
    return word.left(length);
}

DesktopGlyph pinGlyph()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M12 17v5\"/><path d=\"M9 3h6l-1 7 4 3v2H6v-2l4-3z\"/>");
}

DesktopGlyph pinOffGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M12 17v5\"/><path d=\"M9 3h6l-1 7 4 3v2H6v-2l4-3z\"/><path d=\"M3 3l18 18\"/>");
}

DesktopGlyph unreadGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M13 3H5a2 2 0 0 0-2 2v16l4-4h12a2 2 0 0 0 2-2v-4\"/><circle cx=\"19\" cy=\"5\" r=\"2.5\"/>");
}

DesktopGlyph infoGlyph()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M12 11v6M12 7.5v.01\"/>");
}

DesktopGlyph copyGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"9\" y=\"9\" width=\"12\" height=\"12\" rx=\"2\"/><path d=\"M5 15H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h10a1 "
        "1 0 0 1 1 1v1\"/>");
}

}  // namespace

QString name(const MessageThread& thread)
{
    const QString external = thread.externalName.value_or(QString());
    const QString shown = external.isEmpty() ? thread.externalPhoneNumber.value_or(QString()) : external;
    return oneLine(AppUtils::showPhoneNumberInFormat(shown));
}

QString lastMessage(const MessageThread& thread)
{
    const QString text = thread.lastMessageText.value_or(QString());
    if (text.isEmpty()) return QStringLiteral("📷");
    // As the conversation's row shows it: a mention as its name.
    return oneLine(EntityDetector::shownText(text));
}

bool isUnread(const MessageThread& thread)
{
    return thread.totalUnread >= 1 || thread.markedUnread;
}

std::optional<QString> unreadBadge(const MessageThread& thread)
{
    if (thread.totalUnread > 99) return QStringLiteral("99+");
    if (thread.totalUnread > 0) return QString::number(thread.totalUnread);
    if (thread.markedUnread) return QString();
    return std::nullopt;
}

QString initials(const QString& name)
{
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    QString out = firstCharacter(words.at(0));
    if (words.size() > 1) out += firstCharacter(words.at(1));
    return out.toUpper();
}

QString avatarInitials(const MessageThread& thread)
{
    const QString external = thread.externalName.value_or(QString()).trimmed();
    if (external.isEmpty() || AppUtils::isPossiblePhoneNumber(external)) return {};
    return initials(external);
}

MessageChannelIcon::Kind channel(const MessageThread& thread)
{
    const QString name = thread.lastMessageChannel ? *thread.lastMessageChannel
                                                   : thread.lastMessageProvider.value_or(QString());
    return MessageChannelIcon::kindFor(name);
}

MessageThreadRow row(const MessageThread& thread, const QWidget* context, const QDateTime& now)
{
    MessageThreadRow out;
    out.id = thread.id;
    out.name = name(thread);
    out.lastMessage = lastMessage(thread);
    out.withoutText = thread.lastMessageText.value_or(QString()).isEmpty();
    const QString local = thread.localPhoneNumber.value_or(QString());
    if (!local.isEmpty()) out.businessNumber = oneLine(AppUtils::showPhoneNumberInFormat(local));
    if (thread.lastMessageDate)
        out.time = desktopRelativeDate(*thread.lastMessageDate, now, desktopLanguageOf(context), QTimeZone::systemTimeZone());
    out.unread = isUnread(thread);
    out.unreadBadge = unreadBadge(thread);
    out.pinned = thread.isPinned;
    out.channel = channel(thread);
    out.photo = thread.profilePhoto.value_or(QString());
    out.initials = avatarInitials(thread);
    return out;
}

QList<MessageThreadMenuEntry> menu(const MessageThread& thread, const AccessManager& access)
{
    QList<MessageThreadMenuEntry> out;
    if (thread.hasInbound) out.append(MessageThreadMenuEntry::markUnread);
    out.append(thread.isPinned ? MessageThreadMenuEntry::unpin : MessageThreadMenuEntry::pin);
    if (access.hasCallAccess()) out.append(MessageThreadMenuEntry::call);
    out.append(MessageThreadMenuEntry::viewInfo);
    out.append(MessageThreadMenuEntry::copyNumber);
    if (access.canRemoveTexting()) out.append(MessageThreadMenuEntry::delete_);
    return out;
}

QList<RowMenu::Entry> menuEntries(const QList<MessageThreadMenuEntry>& entries)
{
    const auto& s = *CustomLocalizationsDelegate::stringsBase;
    QList<RowMenu::Entry> out;
    for (MessageThreadMenuEntry e : entries) {
        RowMenu::Entry entry;
        entry.id = static_cast<int>(e);
        switch (e) {
        case MessageThreadMenuEntry::markUnread: entry.glyph = unreadGlyph(); entry.label = s.actionMarkUnread(); break;
        case MessageThreadMenuEntry::pin: entry.glyph = pinGlyph(); entry.label = s.actionPin(); break;
        case MessageThreadMenuEntry::unpin: entry.glyph = pinOffGlyph(); entry.label = s.actionUnpin(); break;
        case MessageThreadMenuEntry::call: entry.glyph = DesktopGlyph::call(); entry.label = s.actionCall(); break;
        case MessageThreadMenuEntry::viewInfo: entry.glyph = infoGlyph(); entry.label = s.actionViewInfo(); break;
        case MessageThreadMenuEntry::copyNumber:
            entry.glyph = copyGlyph();
            entry.label = s.copyPhoneNumberAction();
            break;
        case MessageThreadMenuEntry::delete_:
            entry.glyph = DesktopGlyph::remove();
            entry.label = s.delete_();
            entry.destructive = true;
            break;
        }
        out.append(entry);
    }
    return out;
}

}  // namespace MessageThreadRows
