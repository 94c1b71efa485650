/*
 * Turns a piece of message text into the rows of an action sheet, and carries out opening, mailing
 * and copying. showEntityActions() trims the text, has entityActions() build the rows for its
 * type, and hands them to a bottom sheet. Links and mail addresses are turned into a checked
 * address by MessageLinks before they are launched, and a refused one ends in a toast instead. The
 * steps that run later hold the host through a QPointer and do nothing once it is gone.
 */
#include "ui/message/conversation/entity_actions.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/notices/app_toast.h"
#include "ui/common/desktop_launcher.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/message/conversation/entity_action_sheet.h"
#include "ui/message/conversation/message_links.h"
#include "ui/message/conversation/open_link_confirmation.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

QString digitsOf(const QString& text)
{
    // Keeps ASCII digits only, so digits of other scripts are dropped along with spaces, brackets
    // and the plus sign.
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    return digits;
}

}  // namespace

EntityActions::EntityActions(QWidget* host, NumberAction onCall, NumberAction onMessage,
                             const QString& conversationNumber)
    : host_(host), onCall_(std::move(onCall)), onMessage_(std::move(onMessage)), conversationNumber_(conversationNumber)
{
}

bool EntityActions::isSameNumber(const QString& a, const QString& b)
{
    QString da = digitsOf(a);
    QString db = digitsOf(b);
    // Without this check, two texts that contain no digits would compare as the same number.
    if (da.isEmpty() || db.isEmpty()) return false;
    // Comparing the last ten digits ignores a country prefix: "+1 (415) 555-0123" and
    // "415-555-0123" both give 4155550123. A shorter number is compared whole, so 5550123 does not
    // match either of them.
    if (da.size() > 10) da = da.right(10);
    if (db.size() > 10) db = db.right(10);
    return da == db;
}

QList<SheetAction> EntityActions::entityActions(EntityType type, const QString& trimmed) const
{
    // The rows outlive neither the host nor need this object: they hold what
    // they run.
    QList<SheetAction> rows;
    const QPointer<QWidget> host = host_;
    switch (type) {
    case EntityType::url:
        rows.append({EntityActionSheet::globe(), strings().openLinkAction(), [host, trimmed] {
                         if (host) openLinkOver(host, trimmed);
                     }});
        break;
    case EntityType::email:
        rows.append({EntityActionSheet::mail(), strings().sendEmailAction(), [host, trimmed] {
                         if (host) openMailOver(host, trimmed);
                     }});
        break;
    case EntityType::phone:
        // The callback is copied into the row instead of being reached through this object, and is
        // tested when pressed, so the row is listed even if no call handler was given.
        rows.append({DesktopGlyph::call(), strings().actionCall(), [host, call = onCall_, trimmed] {
                         if (host && call) call(trimmed);
                     }});
        break;
    case EntityType::address:
        rows.append({EntityActionSheet::mapMarker(), strings().viewOnMapAction(), [host, trimmed] {
                         if (host) DesktopLauncher::openLink(host, MessageLinks::mapSearchAddress(trimmed));
                     }});
        break;
    // A mention has no action of its own and gets just the copy and share rows below.
    case EntityType::mention: break;
    }
    // Leaves out the message row for the number this conversation is already with. The handler is
    // tested here, which is why the row itself checks only the host.
    if (type == EntityType::phone && onMessage_ && !isSameNumber(trimmed, conversationNumber_)) {
        rows.append({DesktopGlyph::message(), strings().actionSendMessage(), [host, message = onMessage_, trimmed] {
                         if (host) message(trimmed);
                     }});
    }
    rows.append({EntityActionSheet::copy(), strings().copyAction(), [host, trimmed] {
                     if (host) copyText(trimmed);
                 }});
    // The desktop's share: the text goes to the clipboard.
    rows.append({EntityActionSheet::share(), strings().shareAction(), [host, trimmed] {
                     if (host) copyText(trimmed);
                 }});
    return rows;
}

void EntityActions::showEntityActions(EntityType type, const QString& text) const
{
    const QString trimmed = text.trimmed();
    // Blank text, or a host that has been destroyed, opens no sheet.
    if (trimmed.isEmpty() || !host_) return;
    QList<SheetAction> rows = entityActions(type, trimmed);
    const QPointer<QWidget> host = host_;
    // The builder captures the text and rows by value, so it does not depend on this function's
    // locals when the sheet calls it.
    showQModalBottomSheet2(
        host_, [trimmed, rows] { return new EntityActionSheet(trimmed, rows); },
        [host] { return QuorvixColorsX::colors(host).cardBackground; });
}

void EntityActions::openLink(const QString& text) const
{
    if (host_) openLinkOver(host_, text);
}

void EntityActions::openLinkOver(QWidget* host, const QString& text)
{
    // A "mailto:" link is a mail link, checked as every mail link is.
    if (MessageLinks::isMailLink(text.trimmed())) {
        openMailOver(host, text);
        return;
    }
    const std::optional<QUrl> url = MessageLinks::webAddress(text);
    if (!url) {
        AppToast::Options options;
        options.toastLength = AppToast::Length::longLength;
        // A link that names a user gets its own explanation; other refused links share the general
        // one.
        AppToast::showToast(MessageLinks::namesAUser(text) ? strings().linkNamesAUser() : strings().linkNotOpened(),
                            options);
        return;
    }
    const QUrl address = *url;
    const QPointer<QWidget> guard(host);
    // The answer may come after the host has closed, so the guard is tested again before
    // launching. The address captured is the parsed one shown in the question, not the raw text.
    OpenLinkConfirmation::ask(host, address, [guard, address] {
        if (guard) DesktopLauncher::openLink(guard, address);
    });
}

void EntityActions::openMailOver(QWidget* host, const QString& text)
{
    const QUrl link = MessageLinks::mailAddress(text);
    // An empty address means the text was refused. The reason is then worked out from the same
    // text, with a general message when there is no specific wording for it.
    if (!link.isEmpty()) {
        DesktopLauncher::openLink(host, link);
        return;
    }
    AppToast::Options options;
    options.toastLength = AppToast::Length::longLength;
    const QString why = DesktopLauncher::mailFaultText(MessageLinks::mailFault(text));
    AppToast::showToast(why.isEmpty() ? strings().addressNotOpened() : why, options);
}

void EntityActions::copyText(const QString& text)
{
    // Static, like the two open helpers, so the rows can call it without holding this object.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    AppToast::showToast(strings().copiedToClipboard());
}
