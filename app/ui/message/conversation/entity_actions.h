#pragma once

#include "ui/message/conversation/entity.h"
#include "ui/message/conversation/sheet_action.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// What a tapped piece of a message text offers, in its action sheet: open the
// link (after the user has seen where it leads), write an e-mail, call or
// message the number, show the address on a map, copy, share. The sheet opens
// over `host`; nothing happens once the host is gone.
class EntityActions {
public:
    using NumberAction = std::function<void(const QString& number)>;

    // `onMessage` may be empty: numbers then offer no "Send message", nor
    // does the conversation's own number.
    EntityActions(QWidget* host, NumberAction onCall, NumberAction onMessage, const QString& conversationNumber);

    // The action sheet of a tapped piece (nothing for a blank text).
    void showEntityActions(EntityType type, const QString& text) const;
    // The rows of that sheet for the trimmed text.
    QList<SheetAction> entityActions(EntityType type, const QString& trimmed) const;
    // Opens a web address once the user agreed, a "mailto:" link as a mail
    // link; anything else is refused with a toast that says why.
    void openLink(const QString& text) const;
    // Puts the text on the clipboard and says so.
    static void copyText(const QString& text);
    // Whether two phone numbers are the same: their digits, the last ten
    // when there are more; an empty one is never the same.
    static bool isSameNumber(const QString& a, const QString& b);

    const QString& conversationNumber() const { return conversationNumber_; }

private:
    static void openLinkOver(QWidget* host, const QString& text);
    // Opens an e-mail piece as a mail link (MessageLinks::mailAddress); one
    // refused opens nothing and says why in a toast.
    static void openMailOver(QWidget* host, const QString& text);

    QPointer<QWidget> host_;
    NumberAction onCall_;
    NumberAction onMessage_;
    QString conversationNumber_;
};
