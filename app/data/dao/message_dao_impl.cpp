/*
 * Caches the conversation list as JSON rows that are filtered in memory, and loads the cached
 * messages of one conversation asynchronously. getMessages() reads the rows on the calling thread,
 * then decodes them either in a zero-delay timer or on a worker, and answers through its callbacks
 * later. The calling thread must therefore run an event loop, or no answer arrives. The other
 * methods finish before they return and raise their errors directly.
 */
#include "data/dao/message_dao_impl.h"

#include "data/converters/json_fields.h"
#include "data/converters/message_sms_converter.h"
#include "data/dao/base_dao.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// NULL for a thread without an id: it can be inserted, but updateMessageThread() cannot find its
// row afterwards.
QVariant idOf(const MessageThread& thread)
{
    return thread.id ? QVariant(*thread.id) : QVariant();
}

QString definitionOf(const MessageThread& thread)
{
    return JsonFields::toText(MessageSmsConverter::messageThreadToJson(thread));
}

// Both sides of the name comparison are put in upper case, so "ann" finds "Joanna". A thread with
// neither a name nor a number matches only the empty term.
bool matches(const MessageThread& thread, const QString& term)
{
    if (term.isEmpty()) return true;
    if (thread.externalName && thread.externalName->toUpper().contains(term.toUpper())) return true;
    return thread.externalPhoneNumber && thread.externalPhoneNumber->contains(term);
}

} // namespace

MessageDAOImpl::MessageDAOImpl(std::shared_ptr<BaseDAO> baseDao) : baseDao_(std::move(baseDao)) {}

bool MessageDAOImpl::insertConversations(const QList<MessageThread>& threads)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM conversationTable"));
        // List order is kept by inserting in sequence; getConversation() reads the rows back by
        // id.
        for (const MessageThread& thread : threads) {
            BaseDAO::exec(db, QStringLiteral("INSERT INTO conversationTable (dataId, definition) VALUES (?, ?)"),
                          {idOf(thread), definitionOf(thread)});
        }
    });
    return true;
}

QList<MessageThread> MessageDAOImpl::getConversation(const QString& term)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    QSqlQuery query = BaseDAO::exec(db, QStringLiteral("SELECT dataId, definition FROM conversationTable ORDER BY id"));
    QList<MessageThread> out;
    // The limit counts matches, not rows read: with a term, the scan goes on past row 30 until 30
    // threads match or the rows run out. A LIMIT in the query would lose the later matches.
    while (query.next() && out.size() < kConversationRows) {
        std::optional<MessageThread> thread;
        // Only TypeError skips a row; any other exception ends the search.
        try {
            thread = MessageSmsConverter::messageThreadFromLocalJson(
                JsonFields::parseObject(query.value(1).toString(), QStringLiteral("a cached conversation")));
        } catch (const TypeError&) {
            continue;  // a row that cannot be read is left out
        }
        if (thread && matches(*thread, term)) out.append(*thread);
    }
    return out;
}

bool MessageDAOImpl::updateMessageThread(const MessageThread& thread)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    BaseDAO::inTransaction(db, [&] {
        // A conversation without an id matches no row ("dataId = NULL" is never true).
        BaseDAO::exec(db, QStringLiteral("UPDATE conversationTable SET definition = ? WHERE dataId = ?"),
                      {definitionOf(thread), idOf(thread)});
    });
    return true;
}

// One text that does not decode throws away the whole batch, unlike getConversation(), which skips
// such rows. Messages with the same clientDate keep the order of the rows.
MessageDAO::Messages MessageDAOImpl::decodeMessages(const QStringList& definitions)
{
    Messages messages;
    messages.reserve(definitions.size());
    for (const QString& text : definitions) {
        messages.append(
            MessageSmsConverter::messageFromJson(JsonFields::parseObject(text, QStringLiteral("a cached message"))));
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const Message& a, const Message& b) { return a.clientDate > b.clientDate; });
    return messages;
}

void MessageDAOImpl::getMessages(const QString& conversationId, std::function<void(Messages)> done,
                                 std::function<void(const AppError&)> failed)
{
    // Only plain texts leave the query. The worker must not touch the database, since a Qt SQL
    // connection belongs to one thread.
    QStringList definitions;
    try {
        const QSqlDatabase db = baseDao_->openDataBase();
        QSqlQuery query = BaseDAO::exec(
            db, QStringLiteral("SELECT dataId, definition FROM messageTable WHERE destination = ?"), {conversationId});
        while (query.next()) definitions << query.value(1).toString();
    } catch (...) {
        // Taken while still in the handler, because the exception is gone by the time the timer
        // fires.
        const AppError error = AppError::current();
        QTimer::singleShot(0, [failed, error] { failed(error); });
        return;
    }

    // Holds copies of the texts and callbacks, since it runs after getMessages() has returned and
    // its arguments may be gone.
    auto decodeHere = [definitions, done, failed] {
        try {
            done(decodeMessages(definitions));
        } catch (...) {
            failed(AppError::current());
        }
    };
    // 50 rows are decoded on this thread and 51 go to the worker. The short case still uses the
    // timer, so callers see the same late answer for both.
    if (definitions.size() <= kDecodeOnCallerRows) {
        QTimer::singleShot(0, decodeHere);
        return;
    }
    // The worker gets the texts and hands back the messages; a failure
    // there (whatever it was) leaves the decoding to this thread.
    auto* watcher = new QFutureWatcher<std::optional<Messages>>();
    // Connected before setFuture(), so that a worker finishing at once is not missed. With the
    // watcher as context object, the handler runs on the watcher's thread, not on the worker.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done, decodeHere] {
        // Deferred, because the watcher is still emitting its signal and its result is read below.
        watcher->deleteLater();
        std::optional<Messages> decoded;
        try {
            decoded = watcher->result();
        } catch (...) {
        }
        if (decoded) done(*decoded);
        else decodeHere();
    });
    // An error becomes nullopt here, and the handler then decodes the same texts again through
    // decodeHere, where a repeated error reaches failed.
    watcher->setFuture(QtConcurrent::run([definitions]() -> std::optional<Messages> {
        try {
            return decodeMessages(definitions);
        } catch (...) {
            return std::nullopt;
        }
    }));
}
