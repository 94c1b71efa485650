#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/message.h"
#include "domain/models/message_thread.h"

#include <QList>
#include <QString>

#include <functional>

// The conversation list mirrored into the cache database's
// "conversationTable" (one row per conversation: "dataId" its id,
// "definition" its cache form as JSON text, in list order), and the cached
// messages of one conversation in "messageTable" ("destination" the
// conversation id, "definition" the message in the service's form), which
// are only read here. Each write runs in one transaction (a failed one
// leaves the table as it was); database and decoding errors are raised
// (DatabaseException, TypeError).
class MessageDAO {
public:
    using Messages = QList<Message>;

    virtual ~MessageDAO() = default;

    // Replaces the cached list with `threads`, in order.
    virtual bool insertConversations(const QList<MessageThread>& threads) = 0;
    // The first 30 cached conversations, in list order, whose external name
    // contains `term` ignoring case or whose external number contains it as
    // typed; every one for an empty term. Rows that cannot be read are
    // left out.
    virtual QList<MessageThread> getConversation(const QString& term) = 0;
    // Rewrites the row of the conversation's id; true also when there is none.
    virtual bool updateMessageThread(const MessageThread& thread) = 0;
    // The cached messages of a conversation, newest first, handed to `done`
    // on the event loop (never during the call). More than 50 rows are
    // decoded on a worker thread. A failure goes to `failed`, also later.
    virtual void getMessages(const QString& conversationId, std::function<void(Messages)> done,
                             std::function<void(const AppError&)> failed) = 0;
};
