#pragma once

#include "domain/models/quorvix_contact.h"

#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

// The pages the call and contact screens open that belong to other screens:
// a number's history, a new conversation, the new and edit contact forms.
// Each answers the page to push, or null while the build has no such page.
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
    static QWidget* conversation(const Conversation& conversation);
    // Opens a new conversation from `screen`: the conversation screen as a
    // sheet over it or, while the build has none, the home shell's Messages
    // section. The sheets over the home shell close first: the one of
    // `screen` with `screenResult`, any other without a result.
    static void openConversation(QWidget* screen, const Conversation& conversation,
                                 const QVariant& screenResult = {});

    // Close with the saved contact.
    static QWidget* newContact(const QString& number);
    static QWidget* updateContact(const QuorvixContact& contact);
};
