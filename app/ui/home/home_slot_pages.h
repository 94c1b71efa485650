#pragma once

#include "domain/models/message_thread.h"

#include <QString>

#include <optional>

class QWidget;

// The pages the home shell hosts. They are built here and nowhere else, so a
// feature's page takes the place of its placeholder in one line.
class HomeSlotPages {
public:
    // The page of a slot (HomeTab): calls, conversations, fax, settings,
    // contacts. Built when the slot is first shown.
    static QWidget* build(int slot);

    // The softphone panel shown beside the pages while it is open.
    static QWidget* softphonePanel();

    // A conversation opened from a click on its desktop notification.
    struct OpenedConversation {
        std::optional<QString> name;
        QString externalPhoneNumber;
        QString conversationUuid;
        std::optional<MessageThread> thread;
    };
    // Its full page, closed without a result.
    static QWidget* conversationPage(const OpenedConversation& conversation);
};
