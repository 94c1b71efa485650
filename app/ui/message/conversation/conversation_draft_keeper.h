#pragma once

#include "domain/repository/message_repository.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Logger;

// The draft of one open conversation: the text typed and the files picked
// and not sent, kept in the message repository under the conversation's id
// (under its number until it has one). A draft belongs to the account and
// domain it was typed in: it is kept in the repository's draft session it was
// read in, so a screen that closes after a domain change keeps it with the
// domain left (shown again when the user returns there), and one that closes
// after a sign-out keeps nothing.
class ConversationDraftKeeper {
public:
    ConversationDraftKeeper(std::shared_ptr<MessageRepository> repository, std::shared_ptr<Logger> logger);

    // The text typed now.
    void setText(const QString& text) { text_ = text; }
    const QString& text() const { return text_; }

    // The draft kept for the conversation `id` (none before it is created)
    // with the external `number`, if any; its text becomes the text typed.
    // From then on keep() stores the draft. A failing read is thrown.
    std::optional<ConversationDraft> restore(const std::optional<QString>& id, const QString& number);
    // Stores the text typed and `files` for the conversation, in the draft
    // session restore() read; the number's draft, taken up by the id, goes.
    // True when the repository keeps it: it then holds the files. Nothing
    // before restore(); a failure is logged.
    bool keep(const std::optional<QString>& id, const QString& number, const QStringList& files);

private:
    static QString numberKey(const QString& number);

    std::shared_ptr<MessageRepository> repository_;
    std::shared_ptr<Logger> logger_;
    QString text_;
    std::optional<quint64> session_;  // set by restore()
};
