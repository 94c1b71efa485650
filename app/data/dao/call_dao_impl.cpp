/*
 * Keeps call data as JSON texts in SQLite tables and a few plain records beside them. A list write
 * deletes the old rows and inserts the new ones in one transaction; a list read takes the rows by
 * id, decodes them, and for calls and voicemails sorts, filters and pages them in memory. Call
 * reads first compare a mark of the table with that of the kept list, then reuse that list, join a
 * running decode or start one, whose end comes back through finishDecode. The kept list, its mark,
 * the running job and the write counter belong together and are changed by getCalls, finishDecode
 * and insertCalls without a lock, so these belong on one thread.
 */
#include "data/dao/call_dao_impl.h"

#include "data/converters/call_converter.h"
#include "data/converters/json_fields.h"
#include "data/converters/json_text_values.h"
#include "data/converters/voice_mail_converter.h"
#include "data/dao/base_dao.h"
#include "domain/exceptions/database_exception.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"
#include "utils/local_clock.h"

#include <QFutureWatcher>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

// These texts are part of the stored data: with another text, values saved earlier are no longer
// found. The first two are preference keys, the third is a value of the type column in
// DestinationSettings.
const QString CallDaoImpl::kQuorvixCallerNumberKey = QStringLiteral("quorvix_caller_number");
const QString CallDaoImpl::kExtensionDetailsKey = QStringLiteral("extensionDetails");
const QString CallDaoImpl::kVoiceDefaultSettingsType = QStringLiteral("voice_default_settings");

namespace {

QJsonObject parseRow(const QString& definition)
{
    return JsonFields::parseObject(definition, QStringLiteral("a cached row"));
}

// A null text becomes a null variant of string type and is stored as SQL NULL; an empty text that
// is not null stays an empty text.
QVariant textOrNull(const QString& text)
{
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// Rows (first - 1) * size up to first * size of `rows`; empty past the end.
template <class T>
QList<T> pageOf(const QList<T>& rows, int page, int pageSize)
{
    // Widened before multiplying, so a high page number does not overflow int where qsizetype has
    // 64 bits. With 45 rows and pages of 20, page 3 runs from 40 to 45 and gives 5 rows; page 4
    // starts at 60, past the end, and page 0 at -20, so both give an empty list.
    const qsizetype start = static_cast<qsizetype>(page) * pageSize - pageSize;
    const qsizetype end = std::min<qsizetype>(static_cast<qsizetype>(page) * pageSize, rows.size());
    if (start < 0 || start >= end) return {};
    return rows.mid(start, end - start);
}

// Newer first; a missing date sorts after every date.
bool newerFirst(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    // With a date missing, a goes first only if a is the one that has a date. Two missing dates
    // compare as equal, which the sort needs for a consistent order.
    if (!a || !b) return a.has_value() && !b.has_value();
    return *a > *b;
}

// Inserts every row with one prepared statement.
class Insert {
public:
    // The statement is translated once here, and run then only binds new values and executes it.
    // An SQL error in the text shows up here, before a row is written.
    Insert(const QSqlDatabase& db, const QString& sql) : query_(db)
    {
        if (!query_.prepare(sql)) throw DatabaseException(query_.lastError().text());
    }
    void run(const QVariantList& values)
    {
        // Binding goes by position: the list needs one value for each placeholder, in the order of
        // the SQL.
        for (qsizetype i = 0; i < values.size(); ++i) query_.bindValue(static_cast<int>(i), values.at(i));
        if (!query_.exec()) throw DatabaseException(query_.lastError().text());
    }

private:
    QSqlQuery query_;
};

// Inserts rows of an identifier and a JSON text with one statement prepared
// on the connection's own SQLite handle: for long lists, where Qt's
// per-value binding and SQLite's translation of UTF-16 texts cost a third of
// the write. The text is bound as the UTF-8 the writer produced (the
// database's encoding; what SQLite would have made of the same text in
// UTF-16), the identifier as UTF-16 exactly as QSqlQuery binds it (NULL for
// a null text). Values are bound, never put in the SQL.
class CachedRowInsert {
public:
    CachedRowInsert(const QSqlDatabase& db, const char* sql)
    {
        // The driver hands out its connection as an untyped variant. The type name is checked
        // first, because the cast below cannot notice a handle of another database.
        const QVariant handle = db.driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            throw DatabaseException(QStringLiteral("the cache is not an SQLite database"));
        // constData() points at the variant's stored pointer, hence the extra level. The
        // connection stays the driver's: this class finalizes its statement but does not close the
        // connection.
        connection_ = *static_cast<sqlite3* const*>(handle.constData());
        if (!connection_) throw DatabaseException(QStringLiteral("the cache is not open"));
        // A constructor that throws gets no destructor call; that leaks nothing here, as SQLite
        // sets the statement to null when preparing fails.
        if (sqlite3_prepare_v2(connection_, sql, -1, &statement_, nullptr) != SQLITE_OK) throw failure();
    }
    ~CachedRowInsert() { sqlite3_finalize(statement_); }
    // A copy would finalize the same statement a second time.
    CachedRowInsert(const CachedRowInsert&) = delete;
    CachedRowInsert& operator=(const CachedRowInsert&) = delete;

    void run(const QString& id, const QByteArray& utf8Json)
    {
        // The length is in bytes, not characters: an id of 36 characters is passed as 72.
        // SQLITE_STATIC means SQLite keeps only the pointer, so both the id and the JSON must stay
        // alive until the step below is done; the caller's arguments do.
        const int boundId = id.isNull() ? sqlite3_bind_null(statement_, 1)
                                        : sqlite3_bind_text16(statement_, 1, id.constData(),
                                                              static_cast<int>(id.size() * sizeof(QChar)), SQLITE_STATIC);
        if (boundId != SQLITE_OK) throw failure();
        if (sqlite3_bind_text(statement_, 2, utf8Json.constData(), static_cast<int>(utf8Json.size()), SQLITE_STATIC)
            != SQLITE_OK)
            throw failure();
        // The result is held back until after the reset, so the statement is released on failure
        // too. Without the reset the next run could not bind its values.
        const int status = sqlite3_step(statement_);
        sqlite3_reset(statement_);
        if (status != SQLITE_DONE) throw failure();
    }

private:
    // Reads the connection's latest error, so it has to be called before any other SQLite call on
    // that connection replaces the message.
    DatabaseException failure() const { return DatabaseException(QString::fromUtf8(sqlite3_errmsg(connection_))); }

    sqlite3* connection_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace

CallDaoImpl::CallDaoImpl(std::shared_ptr<BaseDAO> baseDao, std::shared_ptr<Preferences> preferences)
    : baseDao_(std::move(baseDao)), preferences_(std::move(preferences)), context_(std::make_unique<QObject>())
{
}

// Members go in reverse order of declaration, so context_ goes first and takes its watchers along.
// A decode still in the worker then has no receiver: its requests get neither an answer nor a
// failure.
CallDaoImpl::~CallDaoImpl() = default;

// A store given to the constructor wins. Otherwise the platform's store is looked up on each use,
// and having neither is an error.
Preferences& CallDaoImpl::prefs() const
{
    if (preferences_) return *preferences_;
    if (Preferences* p = PlatformServices::current().preferences.get()) return *p;
    throw std::runtime_error("no preference store");
}

// --- Calls

CallDaoImpl::DecodedCalls CallDaoImpl::decodeCalls(const QStringList& definitions)
{
    DecodedCalls out;
    out.reserve(static_cast<size_t>(definitions.size()));
    const LocalClock clock;
    for (const QString& definition : definitions) {
        SearchableCall row;
        row.call = CallConverter::callFromJson(parseRow(definition), clock);
        // Capitals are made here, once per row, so a search only has to compare. Where the contact
        // or extension is missing, the texts stay empty.
        if (row.call.contact) row.nameUpper = row.call.contact->displayName().toUpper();
        if (row.call.extension) {
            row.extensionUpper = row.call.extension->description.toUpper();
            row.numberUpper = row.call.extension->extension.toUpper();
        }
        row.reference = row.call.referencePhoneNumber();
        out.push_back(std::move(row));
    }
    // Stable, so calls with the same start, and those without one, keep the order of the
    // definitions, which getCalls reads by id.
    std::stable_sort(out.begin(), out.end(), [](const SearchableCall& a, const SearchableCall& b) {
        return newerFirst(a.call.startStamp, b.call.startStamp);
    });
    return out;
}

// The presence checks count for an empty search text, which is contained in every string, even in
// the empty name of a missing contact. slice deals with an empty text itself and does not come
// here with one. A search for "ann" compares "ANN" and so finds "Joanna".
bool CallDaoImpl::matches(const SearchableCall& call, const QString& text, const QString& upper)
{
    if (call.call.contact && call.nameUpper.contains(upper)) return true;
    if (call.reference && call.reference->contains(text)) return true;
    if (call.call.extension && (call.extensionUpper.contains(upper) || call.numberUpper.contains(upper))) return true;
    return false;
}

CallDao::CallPage CallDaoImpl::slice(const DecodedCalls& calls, int page, int pageSize, const QString& text)
{
    // Index of the page's first call, counted among the matches when there is a search text. Page
    // 2 of 20 starts at 20; page 0 would start at -20 and gives an empty page.
    const qsizetype start = static_cast<qsizetype>(page) * pageSize - pageSize;
    if (start < 0 || pageSize <= 0) return {};
    CallPage out;
    if (text.isEmpty()) {
        // A page past the end has start >= end, so the loop does not run and the page is empty.
        const qsizetype end = std::min<qsizetype>(start + pageSize, static_cast<qsizetype>(calls.size()));
        for (qsizetype i = start; i < end; ++i) out.append(calls[static_cast<size_t>(i)].call);
        return out;
    }
    const QString upper = text.toUpper();
    // Counts matches, not rows. For page 2 of size 2, start is 2: the first two matches are only
    // counted, the third and fourth are added, and the loop stops when found reaches 4, leaving
    // later rows unsearched.
    qsizetype found = 0;
    for (const SearchableCall& call : calls) {
        if (!matches(call, text, upper)) continue;
        if (found >= start) out.append(call.call);
        if (++found >= start + pageSize) break;
    }
    return out;
}

CallDaoImpl::TableMark CallDaoImpl::callTableMark()
{
    const QSqlDatabase db = baseDao_->openDataBase();
    TableMark mark;
    // Two statements: together in one, neither count(*) nor max() takes its
    // shortcut and every row is visited.
    QSqlQuery count = BaseDAO::exec(db, QStringLiteral("SELECT count(*) FROM callTable"));
    if (count.next()) mark.count = count.value(0).toLongLong();
    QSqlQuery last = BaseDAO::exec(db, QStringLiteral("SELECT max(id) FROM callTable"));
    // On an empty table max(id) is NULL, which reads as 0.
    if (last.next()) mark.lastId = last.value(0).toLongLong();
    // Changes committed by another connection (another instance of the
    // client on the same file).
    QSqlQuery version = BaseDAO::exec(db, QStringLiteral("PRAGMA data_version"));
    if (version.next()) mark.dataVersion = version.value(0).toLongLong();
    // data_version does not move for commits made on this same connection, so writes through this
    // object are counted separately. Replacing 120 calls by 120 others leaves the count as it was,
    // and perhaps the last id too; this number still differs.
    mark.writes = callWrites_;
    return mark;
}

void CallDaoImpl::getCalls(int page, int pageSize, const QString& text, std::function<void(CallPage)> answer,
                           OnFailure failed)
{
    // Taken before the rows are read. If another connection writes in between, newer rows are kept
    // under an older mark and the next request merely decodes again; the other way round, old rows
    // could pass for current ones. Database errors here and in the row query are thrown to the
    // caller, not passed to failed.
    const TableMark mark = callTableMark();
    if (mark.count == 0) {
        answer({});
        return;
    }
    if (decoded_ && decodedMark_ == mark) {
        answer(slice(*decoded_, page, pageSize, text));
        return;
    }
    Waiter waiter{page, pageSize, text, std::move(answer), std::move(failed)};
    // The same rows are already being decoded, so this request waits for that result instead of
    // starting a second decode. Its own page and search text are applied when the list is ready.
    if (job_ && job_->mark == mark) {
        job_->waiters.push_back(std::move(waiter));
        return;
    }

    QStringList definitions;
    QSqlQuery q = BaseDAO::exec(baseDao_->openDataBase(), QStringLiteral("SELECT definition FROM callTable ORDER BY id"));
    while (q.next()) definitions.append(q.value(0).toString());

    // 50 rows are still decoded here, 51 go to the worker. On this path a row that does not read
    // throws out of getCalls, and the kept list stays as it was.
    if (definitions.size() <= kDecodeOnLoopMax) {
        auto decoded = std::make_shared<const DecodedCalls>(decodeCalls(definitions));
        // Stored before the answer runs, so a getCalls made from inside the answer already finds
        // the new list, and an insertCalls made there is not undone afterwards.
        decoded_ = decoded;
        decodedMark_ = mark;
        lastDecodeInWorker_ = false;
        waiter.answer(slice(*decoded, waiter.page, waiter.pageSize, waiter.text));
        return;
    }

    // A decode of earlier rows still running answers its own requests.
    auto job = std::make_shared<DecodeJob>();
    job->mark = mark;
    // Kept with the job so that finishDecode can decode the same rows again if the worker fails,
    // without another query.
    job->definitions = definitions;
    job->waiters.push_back(std::move(waiter));
    // Only the newest job can be joined. A job replaced here lives on through the reference its
    // finished handler holds.
    job_ = job;
    // Connected before setFuture below, so a decode that ends at once cannot finish unnoticed.
    // With context_ as parent and receiver, the handler, which uses this object, does not run once
    // the object is gone.
    auto* watcher = new QFutureWatcher<std::shared_ptr<const DecodedCalls>>(context_.get());
    QObject::connect(watcher, &QFutureWatcherBase::finished, context_.get(), [this, watcher, job] {
        // Deleted later because the watcher is still emitting the signal that runs this handler.
        watcher->deleteLater();
        finishDecode(job, watcher->future().result());
    });
    // The worker gets its own copy of the list, which Qt shares until one side changes it, and no
    // pointer to this object; it may therefore outlast it.
    watcher->setFuture(QtConcurrent::run([definitions]() -> std::shared_ptr<const DecodedCalls> {
        try {
            return std::make_shared<const DecodedCalls>(decodeCalls(definitions));
        } catch (...) {
            return nullptr;  // decoded again on the event loop, where the error is reported
        }
    }));
}

void CallDaoImpl::finishDecode(const std::shared_ptr<DecodeJob>& job, std::shared_ptr<const DecodedCalls> decoded)
{
    // An older job must not clear a newer one. Clearing comes before the answers: a getCalls made
    // from an answer would otherwise add to the list of waiters while the loop below walks through
    // it.
    if (job_ == job) job_.reset();
    lastDecodeInWorker_ = decoded != nullptr;
    if (!decoded) {
        // The worker failed: decode here instead.
        try {
            decoded = std::make_shared<const DecodedCalls>(decodeCalls(job->definitions));
        } catch (...) {
            const AppError error = AppError::current();
            // Each request that joined gets the same error. The kept list and its mark are left
            // alone.
            for (Waiter& w : job->waiters) w.failed(error);
            return;
        }
    }
    // Rows read before a later write are not kept as the table's.
    if (job->mark.writes == callWrites_) {
        decoded_ = decoded;
        decodedMark_ = job->mark;
    }
    // Requests are answered from the rows of their own time, even if a write came in between. The
    // local pointer keeps the list alive when an answer calls insertCalls, which drops decoded_.
    for (Waiter& w : job->waiters) w.answer(slice(*decoded, w.page, w.pageSize, w.text));
}

bool CallDaoImpl::insertCalls(const QList<std::optional<Call>>& calls)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    // A long list changes more pages than SQLite's default page cache holds
    // (2 MB), which then writes pages out in the middle of the transaction:
    // a larger cache for this write only, then SQLite's default again.
    BaseDAO::exec(db, QStringLiteral("PRAGMA cache_size = -32768"));
    // A negative cache_size is in KiB, so the write gets 32 MiB and this puts back about 2 MB. The
    // guard runs after the transaction, whether it succeeded or threw; an exception leaving it
    // would end the program.
    const auto defaultCache = qScopeGuard([&db] {
        try {
            BaseDAO::exec(db, QStringLiteral("PRAGMA cache_size = -2000"));
        } catch (...) {  // only the cache's size; the write's own outcome stands
        }
    });
    // An empty list, or one with only empty entries, leaves the table empty.
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM callTable"));
        CachedRowInsert insert(db, "INSERT INTO callTable (dataId, definition) VALUES (?, ?)");
        const LocalClock clock;
        for (const std::optional<Call>& call : calls) {
            if (!call) continue;
            // The JSON is a temporary that lives until run returns, which is as long as the
            // statement needs it.
            insert.run(call->xmlCdrUuid, CallConverter::callToJsonUtf8(*call, clock));
        }
    });
    // Reached only when the transaction succeeded; after a failed one the table is unchanged and
    // the kept list still fits it. The raised counter also stops a decode now in the worker from
    // storing its older rows.
    ++callWrites_;
    decoded_.reset();
    return true;
}

// --- Voicemails

QList<VoiceMailModel> CallDaoImpl::getVoiceMails(int page, int pageSize, const QString& text)
{
    // Unlike calls, voicemails are not kept decoded: each request reads and decodes the whole
    // table, so one row that does not read fails every page.
    QList<VoiceMailModel> all;
    QSqlQuery q =
        BaseDAO::exec(baseDao_->openDataBase(), QStringLiteral("SELECT definition FROM voiceMailTable ORDER BY id"));
    while (q.next()) all.append(VoiceMailConverter::voiceMailFromJson(parseRow(q.value(0).toString())));
    std::stable_sort(all.begin(), all.end(), [](const VoiceMailModel& a, const VoiceMailModel& b) {
        return newerFirst(a.createdEpoch, b.createdEpoch);
    });
    // Filtering comes before paging, so pages are counted in matches. The name is compared in
    // capitals, the caller's number as typed.
    if (!text.isEmpty()) {
        const QString upper = text.toUpper();
        all.removeIf([&](const VoiceMailModel& v) {
            const bool byName = v.contact && v.contact->displayName().toUpper().contains(upper);
            const bool byNumber = v.callerIdNumber && v.callerIdNumber->contains(text);
            return !byName && !byNumber;
        });
    }
    return pageOf(all, page, pageSize);
}

bool CallDaoImpl::insertVoiceMails(const QList<std::optional<VoiceMailModel>>& voiceMails)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    // The delete and the inserts share a transaction, so a failure halfway brings the old
    // voicemails back. Empty entries are skipped.
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM voiceMailTable"));
        Insert insert(db, QStringLiteral("INSERT INTO voiceMailTable (dataId, definition) VALUES (?, ?)"));
        for (const std::optional<VoiceMailModel>& v : voiceMails) {
            if (!v) continue;
            insert.run({v->voicemailMessageUuid, JsonFields::toText(VoiceMailConverter::voiceMailToJson(*v))});
        }
    });
    return true;
}

// --- Extensions and destinations

QList<Extension> CallDaoImpl::getExtensions()
{
    QList<Extension> out;
    QSqlQuery q =
        BaseDAO::exec(baseDao_->openDataBase(), QStringLiteral("SELECT definition FROM extensionTable ORDER BY id"));
    while (q.next()) out.append(CallConverter::extensionInfoFromJson(parseRow(q.value(0).toString())));
    return out;
}

bool CallDaoImpl::insertExtensions(const QList<Extension>& extensions)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    // Rows are inserted in list order; getExtensions relies on that when it sorts by id.
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM extensionTable"));
        Insert insert(db, QStringLiteral("INSERT INTO extensionTable (dataId, definition) VALUES (?, ?)"));
        for (const Extension& e : extensions)
            insert.run({e.extension, JsonFields::toText(CallConverter::extensionInfoToJson(e))});
    });
    return true;
}

QList<Destination> CallDaoImpl::getDestination(const QString& type, bool favorite)
{
    // The favorite column holds the texts "T" and "F", and the same two are written by the insert
    // methods below.
    QList<Destination> out;
    QSqlQuery q = BaseDAO::exec(
        baseDao_->openDataBase(),
        QStringLiteral("SELECT definition FROM destinationTable WHERE definitionType = ? AND favorite = ? ORDER BY id"),
        {type, favorite ? QStringLiteral("T") : QStringLiteral("F")});
    while (q.next()) out.append(CallConverter::destinationShortFromJson(parseRow(q.value(0).toString())));
    return out;
}

namespace {

// Deletes only rows with both this type and this favourite mark. Replacing the "F" rows of type
// "3" thus leaves its "T" row alone, and the reverse, so the list and the favourite can be saved
// independently.
void replaceDestinations(const QSqlDatabase& db, const QList<Destination>& destinations, const QString& type,
                         const QString& favorite)
{
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM destinationTable WHERE definitionType = ? AND favorite = ?"),
                      {type, favorite});
        Insert insert(db, QStringLiteral("INSERT INTO destinationTable (dataId, definition, definitionType, favorite) "
                                         "VALUES (?, ?, ?, ?)"));
        for (const Destination& d : destinations) {
            insert.run({d.destinationUuid, JsonFields::toText(CallConverter::destinationShortToJsonLocalStorage(d)),
                        type, favorite});
        }
    });
}

} // namespace

bool CallDaoImpl::insertDestinations(const QList<Destination>& destinations, const QString& type)
{
    replaceDestinations(baseDao_->openDataBase(), destinations, type, QStringLiteral("F"));
    return true;
}

bool CallDaoImpl::insertFavoriteDestination(const Destination& destination, const QString& type)
{
    // A list of one: the delete removes the earlier favourite of this type in the same
    // transaction.
    replaceDestinations(baseDao_->openDataBase(), {destination}, type, QStringLiteral("T"));
    return true;
}

std::optional<Destination> CallDaoImpl::getVoiceDestinationSettings()
{
    QSqlQuery q = BaseDAO::exec(
        baseDao_->openDataBase(),
        QStringLiteral("SELECT phoneNumber, destinationId FROM DestinationSettings WHERE type = ? ORDER BY id LIMIT 1"),
        {kVoiceDefaultSettingsType});
    // No row means no default was saved. Otherwise only number and uuid are filled in; the other
    // fields keep their initial values.
    if (!q.next()) return std::nullopt;
    Destination d;
    d.destinationNumber = q.value(0).toString();
    d.destinationUuid = q.value(1).toString();
    return d;
}

bool CallDaoImpl::saveVoiceDestinationSettings(const Destination& destination)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    BaseDAO::inTransaction(db, [&] {
        QSqlQuery q = BaseDAO::exec(db, QStringLiteral("SELECT id FROM DestinationSettings WHERE type = ? ORDER BY id LIMIT 1"),
                                    {kVoiceDefaultSettingsType});
        // Looks for the same row that getVoiceDestinationSettings reads, the one with the lowest
        // id, and updates it in place, so repeated saves do not add rows.
        if (q.next()) {
            BaseDAO::exec(db, QStringLiteral("UPDATE DestinationSettings SET phoneNumber = ?, destinationId = ? WHERE id = ?"),
                          {textOrNull(destination.destinationNumber), textOrNull(destination.destinationUuid), q.value(0)});
        } else {
            // The columns here are in another order than in the update above, uuid before number,
            // and the values follow it.
            BaseDAO::exec(db, QStringLiteral("INSERT INTO DestinationSettings (destinationId, phoneNumber, type) VALUES (?, ?, ?)"),
                          {textOrNull(destination.destinationUuid), textOrNull(destination.destinationNumber),
                           kVoiceDefaultSettingsType});
        }
    });
    return true;
}

// --- The user's mobile number and the contact-use counter

std::optional<SimPhoneNumber> CallDaoImpl::getSimPhoneNumber()
{
    QSqlQuery q = BaseDAO::exec(baseDao_->openDataBase(),
                                QStringLiteral("SELECT phoneNumber, verify FROM SimPhoneNumber ORDER BY id LIMIT 1"));
    if (!q.next()) return std::nullopt;
    // Only a stored 1 counts as verified; a NULL or any other number reads as not verified.
    return SimPhoneNumber{q.value(0).toString(), q.value(1).toInt() == 1};
}

bool CallDaoImpl::saveSimPhoneNumber(const SimPhoneNumber& number)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    // One transaction: an interruption between the two keeps the old number.
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM SimPhoneNumber"));
        BaseDAO::exec(db, QStringLiteral("INSERT INTO SimPhoneNumber (phoneNumber, verify) VALUES (?, ?)"),
                      {textOrNull(number.phoneNumber), number.verification ? 1 : 0});
    });
    return true;
}

bool CallDaoImpl::registerContactAction(const QString& contactIdOrNumber)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    const QString now = JsonTextValues::isoText(QDateTime::currentDateTime());
    // Reading the counter and writing it back share one transaction, so the new value builds on
    // the row just read.
    BaseDAO::inTransaction(db, [&] {
        QSqlQuery q = BaseDAO::exec(
            db, QStringLiteral("SELECT id, frequentContactAction FROM FrequentContact WHERE frequentContactId = ? "
                               "ORDER BY id LIMIT 1"),
            {contactIdOrNumber});
        if (q.next()) {
            // The sum is made here, not in SQL: a contact with 4 uses is written back with 5 and
            // the new time. A first use takes the insert below and starts at 1.
            BaseDAO::exec(db, QStringLiteral("UPDATE FrequentContact SET frequentContactAction = ?, frequentContactDate = ? "
                                             "WHERE id = ?"),
                          {q.value(1).toLongLong() + 1, now, q.value(0)});
        } else {
            BaseDAO::exec(db, QStringLiteral("INSERT INTO FrequentContact (frequentContactId, frequentContactAction, "
                                             "frequentContactDate) VALUES (?, 1, ?)"),
                          {contactIdOrNumber, now});
        }
    });
    return true;
}

// --- Downloaded audio

std::optional<QString> CallDaoImpl::getFileUri(const QString& fileId)
{
    QSqlQuery q = BaseDAO::exec(baseDao_->openDataBase(),
                                QStringLiteral("SELECT fileUri FROM AudioCache WHERE fileId = ? ORDER BY id LIMIT 1"),
                                {fileId});
    // A record whose file is NULL counts as no record; an empty text would be returned as it is.
    if (!q.next() || q.value(0).isNull()) return std::nullopt;
    return q.value(0).toString();
}

bool CallDaoImpl::saveFileUri(const QString& fileId, const QString& fileUri)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    // One row per id: a file fetched again replaces the record of the old one.
    BaseDAO::inTransaction(db, [&] {
        BaseDAO::exec(db, QStringLiteral("DELETE FROM AudioCache WHERE fileId = ?"), {fileId});
        BaseDAO::exec(db, QStringLiteral("INSERT INTO AudioCache (fileId, fileUri) VALUES (?, ?)"), {fileId, fileUri});
    });
    return true;
}

// --- Preferences

std::optional<QString> CallDaoImpl::getQuorvixCallerNumber()
{
    const std::optional<QVariant> value = prefs().value(kQuorvixCallerNumberKey);
    // A missing key and a null value both mean that no number is set.
    if (!value || value->isNull()) return std::nullopt;
    return value->toString();
}

bool CallDaoImpl::saveQuorvixCallerNumber(const QString& number)
{
    // Any failure, including that of having no preference store, becomes false. saveMyExtension
    // below lets the same errors through to its caller.
    try {
        prefs().setValue(kQuorvixCallerNumberKey, number);
        return true;
    } catch (...) {
        return false;
    }
}

bool CallDaoImpl::saveMyExtension(const Extension& extension)
{
    // Only the number and the description are written, as one JSON text; other fields of the
    // extension are not kept here.
    prefs().setValue(kExtensionDetailsKey,
                     JsonFields::toText(QJsonObject{{QStringLiteral("extension"), extension.extension},
                                                    {QStringLiteral("description"), extension.description}}));
    return true;
}
