#pragma once

#include "domain/models/quorvix_contact.h"

#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

// The pages the call and contact screens open that belong to other screens:
// a number's history, a new conversation, the new and edit contact forms.
// Each answers the page to push.
class CallHistoryRoutes {
public:
    struct NumberHistory {
        QString number;
        std::optional<QuorvixContact> contact;
        bool blocked = false;
        std::optional<QString> callBlockUuid;
        bool showMoreActions = true;
        bool embedded = false;
    };
    // Closes with true after a block or unblock was made there.
    static QWidget* numberHistory(const NumberHistory& history);

    struct Conversation {
        QString number;
        std::optional<QString> name;
        std::optional<QString> contactUuid;
    };
    // The conversation screen started from the number (`startNew`).
    static QWidget* conversation(const Conversation& conversation);
    // Opens it as a sheet over `screen`.
    static void openConversation(QWidget* screen, const Conversation& conversation);

    // Close with the saved contact.
    static QWidget* newContact(const QString& number);
    static QWidget* updateContact(const QuorvixContact& contact);
};
