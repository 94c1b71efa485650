/*
 * Runs CallDaoImpl against a real SQLite file in a temporary directory and checks what comes back
 * from its tables and from a fake preference store. Each test gets a new fixture, writes through
 * the DAO, then reads through it or with raw SQL on the same database. Call lists are the involved
 * case: getCalls answers through callbacks, either before it returns or later from the event loop,
 * so those tests go through page(), which waits and notes which of the two happened. Reading voice
 * mails, extensions, destinations, numbers and audio paths returns a value directly. Failed writes
 * are provoked with a trigger that refuses one chosen row.
 */
#include "call_fakes.h"

#include "data/converters/call_converter.h"
#include "data/converters/json_fields.h"
#include "data/converters/json_text_values.h"
#include "domain/exceptions/type_error.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao_impl.h"
#include "support/fakes/fake_preferences.h"
#include "support/wait.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Takes the call by value and returns the changed copy, so a test has to assign the result back
// into its list.
Call withContact(Call c, const char* given, const char* family)
{
    QuorvixContact contact;
    contact.contactNameGiven = QString::fromUtf8(given);
    contact.contactNameFamily = QString::fromUtf8(family);
    c.contact = contact;
    return c;
}

Call withExtension(Call c, const char* number)
{
    Extension e;
    e.extension = QString::fromUtf8(number);
    // The uuid is derived from the number, so "1001" gives "uuid-1001" and two calls given the
    // same number carry equal extensions.
    e.extensionUuid = QStringLiteral("uuid-") + e.extension;
    e.description = QStringLiteral("ext");
    c.extension = e;
    return c;
}

// Reduces a page to its uuids, so that one comparison checks which calls were found, how many
// there are and their order.
QStringList ids(const QList<Call>& calls)
{
    QStringList out;
    for (const Call& c : calls) out << c.xmlCdrUuid;
    return out;
}

// Googletest builds a new fixture for each test, so no rows, triggers or preferences carry over
// from one test to the next.
class CallDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps googletest from running the test body, so the bodies can use
        // base and dao without checking them for null.
        ASSERT_TRUE(dir.isValid());
        base = std::make_shared<BaseDAOImpl>(dir.path());
        // The DAO shares base with the fixture, which lets a test change or inspect the tables
        // with its own SQL behind the DAO's back.
        dao = std::make_shared<CallDaoImpl>(base, prefs);
    }

    // getCalls, with whether its answer came during the call.
    struct Page {
        QList<Call> calls;
        // True if either callback ran before getCalls returned, false if it ran during the wait
        // afterwards. This is how the tests tell decoding on the calling loop from decoding in the
        // worker.
        bool duringCall = false;
        std::optional<AppError> error;
    };
    // Turns the callback interface into a plain return value with a page size fixed at 30. An
    // exception thrown by getCalls itself is not caught and passes to the test, while a failure
    // reported through the callback ends up in error.
    Page page(int number, const QString& text = QString(), CallDaoImpl* on = nullptr)
    {
        Page out;
        bool answered = false;
        bool inCall = true;
        (on ? on : dao.get())
            ->getCalls(
                number, 30, text,
                [&](QList<Call> calls) {
                    out.calls = std::move(calls);
                    out.duringCall = inCall;
                    answered = true;
                },
                [&](const AppError& e) {
                    out.error = e;
                    out.duringCall = inCall;
                    answered = true;
                });
        // Has to be cleared straight after getCalls returns and before the wait, because the
        // callbacks copy it at the moment they run. Cleared any later, a late answer would be
        // recorded as one given during the call.
        inCall = false;
        // Either callback ends the wait. EXPECT is needed here because the ASSERT macros return
        // without a value and do not compile in a function that returns a Page.
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return out;
    }

    int rows(const char* table)
    {
        QSqlQuery q = BaseDAO::exec(base->openDataBase(), QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Makes every insert into `table` whose first column is `value` fail.
    void failInsertsOf(const char* table, const char* column, const char* value)
    {
        // The trigger name is fixed, so a second call on the same database fails because the name
        // is taken. The value is pasted between single quotes and must not contain one.
        // RAISE(ABORT) undoes the refused statement but leaves an open transaction to its owner,
        // so rolling back the earlier steps is up to the DAO.
        BaseDAO::exec(base->openDataBase(),
                      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                          .arg(QLatin1String(table), QLatin1String(column), QLatin1String(value)));
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the directory
    // is deleted with this object, after the fixture has let go of dao and base.
    QTemporaryDir dir;
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::shared_ptr<BaseDAOImpl> base;
    std::shared_ptr<CallDaoImpl> dao;
};

TEST_F(CallDaoTest, CachedCallsArePagedNewestFirstInThirties)
{
    // Written oldest first: the cache sorts by start, newest first.
    QList<std::optional<Call>> calls = callPage(QStringLiteral("c"), 45);
    // callPage yields the newest call first. Without the reversal, insertion order and start order
    // would agree, and the test would pass even if nothing were sorted.
    std::reverse(calls.begin(), calls.end());
    ASSERT_TRUE(dao->insertCalls(calls));

    const Page first = page(1);
    ASSERT_EQ(first.calls.size(), 30);
    EXPECT_EQ(first.calls.first().xmlCdrUuid, QStringLiteral("c-1"));
    EXPECT_EQ(first.calls.last().xmlCdrUuid, QStringLiteral("c-30"));
    // Pages count from 1 and the second starts after 30 calls, so 45 calls leave c-31 to c-45,
    // which is 15. Page 3 would start at the 61st call, and page 0 lies before the first page;
    // both give an empty list and no error.
    const Page second = page(2);
    ASSERT_EQ(second.calls.size(), 15);
    EXPECT_EQ(second.calls.first().xmlCdrUuid, QStringLiteral("c-31"));
    EXPECT_EQ(second.calls.last().xmlCdrUuid, QStringLiteral("c-45"));
    EXPECT_TRUE(page(3).calls.isEmpty());
    EXPECT_TRUE(page(0).calls.isEmpty());
}

TEST_F(CallDaoTest, CallsWithoutAStartComeLast)
{
    QList<std::optional<Call>> calls = callPage(QStringLiteral("c"), 3);
    // c-1 would otherwise be the newest and come first, so finding it last shows that the missing
    // start decides its place.
    calls[0]->startStamp.reset();
    ASSERT_TRUE(dao->insertCalls(calls));
    EXPECT_EQ(ids(page(1).calls), (QStringList{"c-2", "c-3", "c-1"}));
}

TEST_F(CallDaoTest, SearchRules)
{
    // Each call is given a different searchable feature, and c-6 is left as callPage made it. The
    // calls are a minute apart, so a search with several hits has one expected order, as with c-2
    // before c-5.
    QList<std::optional<Call>> calls = callPage(QStringLiteral("c"), 6);
    calls[0] = withContact(*calls[0], "alice", "archer");  // shown as "Alice Archer"
    calls[1] = withExtension(*calls[1], "1001");
    calls[2]->direction = QStringLiteral("outbound");
    calls[2]->callerDestination = QStringLiteral("sip:Front@desk");
    calls[3]->direction = QStringLiteral("outbound");
    calls[3]->disa = true;
    calls[3]->destinationNumber = QStringLiteral("6465550177");
    calls[4] = withExtension(*calls[4], "2002");
    ASSERT_TRUE(dao->insertCalls(calls));

    struct Case {
        QString text;
        QStringList found;
    };
    const Case cases[] = {
        {QStringLiteral("ALICE"), {"c-1"}},                      // a contact name in any case
        {QStringLiteral("ice arch"), {"c-1"}},
        {QStringLiteral("ext"), {"c-2", "c-5"}},                 // every call with an extension
        {QStringLiteral("1001"), {"c-2"}},                       // the extension number
        {QStringLiteral("Front"), {"c-3"}},                      // the other party's number as typed
        {QStringLiteral("front"), {}},                           // ... and only as typed
        {QStringLiteral("6465550177"), {"c-4"}},                 // a cellular call's destination
        {QStringLiteral("2125550006"), {"c-6"}},                 // a caller-id number
        {QStringLiteral("Caller"), {}},                          // caller-id names are not searched
        {QStringLiteral("nothing like it"), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(page(1, c.text).calls), c.found) << c.text.toStdString();
}

TEST_F(CallDaoTest, ASearchIsPagedToo)
{
    QList<std::optional<Call>> calls = callPage(QStringLiteral("c"), 70);
    // All 70 calls match, so the hits split into 30, 30 and 10, and the third page opens with
    // c-61. The search therefore has to be applied before the paging, not to one page of the
    // unfiltered list.
    for (auto& c : calls) c = withExtension(*c, "1001");
    ASSERT_TRUE(dao->insertCalls(calls));
    EXPECT_EQ(page(1, QStringLiteral("1001")).calls.size(), 30);
    const Page third = page(3, QStringLiteral("1001"));
    ASSERT_EQ(third.calls.size(), 10);
    EXPECT_EQ(third.calls.first().xmlCdrUuid, QStringLiteral("c-61"));
}

// Pins the threshold to the number of rows in the table, not to the page size: 50 rows are decoded
// before getCalls returns, 51 are handed to the worker and answered later.
TEST_F(CallDaoTest, FiftyRowsDecodeOnTheCallingLoopAndFiftyOneInTheWorker)
{
    ASSERT_TRUE(dao->insertCalls(callPage(QStringLiteral("c"), 50)));
    Page fifty = page(1);
    EXPECT_TRUE(fifty.duringCall);
    EXPECT_FALSE(dao->lastDecodeInWorker());
    EXPECT_EQ(fifty.calls.size(), 30);

    ASSERT_TRUE(dao->insertCalls(callPage(QStringLiteral("c"), 51)));
    // The second write replaced the first 50 rows, so the table holds 51 and page 2 has the
    // remaining 21, c-31 to c-51.
    Page fiftyOne = page(2);
    EXPECT_FALSE(fiftyOne.duringCall);
    EXPECT_TRUE(dao->lastDecodeInWorker());
    ASSERT_EQ(fiftyOne.calls.size(), 21);
    EXPECT_EQ(fiftyOne.calls.last().xmlCdrUuid, QStringLiteral("c-51"));

    // Decoded once: further pages and searches come from the decoded rows.
    Page again = page(1, QStringLiteral("2125550051"));
    EXPECT_TRUE(again.duringCall);
    EXPECT_EQ(ids(again.calls), QStringList{"c-51"});
}

TEST_F(CallDaoTest, TheEventLoopRunsWhileALongListIsDecoded)
{
    ASSERT_TRUE(dao->insertCalls(callPage(QStringLiteral("c"), 5000)));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A zero interval timer fires on each pass of the event loop, so ticks grows only while the
    // loop is free to run.
    ticker.start(0);
    bool answered = false;
    // Stays at -1 if the failure callback ends the wait, so the final check fails for an error as
    // well as for a loop that was blocked until the answer came, which would give 0.
    int ticksAtAnswer = -1;
    dao->getCalls(1, 30, QString(), [&](QList<Call>) {
        answered = true;
        ticksAtAnswer = ticks;
    }, [&](const AppError&) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_GT(ticksAtAnswer, 0);
}

TEST_F(CallDaoTest, RequestsDuringTheDecodeShareItAndEachGetsItsPage)
{
    ASSERT_TRUE(dao->insertCalls(callPage(QStringLiteral("c"), 80)));
    std::vector<QStringList> answers(3);
    int count = 0;
    // All three requests are made before the event loop runs again, so the later two arrive while
    // the first decode is still pending. With 80 rows the pages hold 30, 30 and 20 calls.
    for (int p = 0; p < 3; ++p) {
        // p is captured by value because the loop has moved on by the time the answer comes; the
        // other captures are locals that outlive the wait below.
        dao->getCalls(p + 1, 30, QString(), [&, p](QList<Call> calls) {
            answers[static_cast<size_t>(p)] = ids(calls);
            ++count;
        }, [&](const AppError&) { ++count; });
    }
    ASSERT_TRUE(waitUntil([&] { return count == 3; }));
    EXPECT_EQ(answers[0].size(), 30);
    EXPECT_EQ(answers[1].first(), QStringLiteral("c-31"));
    EXPECT_EQ(answers[2].size(), 20);
}

TEST_F(CallDaoTest, AChangedTableIsReadAgain)
{
    ASSERT_TRUE(dao->insertCalls(callPage(QStringLiteral("a"), 60)));
    EXPECT_EQ(page(1).calls.first().xmlCdrUuid, QStringLiteral("a-1"));
    ASSERT_TRUE(dao->insertCalls(callPage(QStringLiteral("b"), 60)));
    EXPECT_EQ(page(1).calls.first().xmlCdrUuid, QStringLiteral("b-1"));

    // Emptied from outside (sign-out clears the account's tables).
    BaseDAO::exec(base->openDataBase(), QStringLiteral("DELETE FROM callTable"));
    EXPECT_TRUE(page(1).calls.isEmpty());

    // Rewritten by another instance of the client on the same file with as
    // many rows, while this one holds the decoded list.
    ASSERT_TRUE(dao->insertCalls(callPage(QStringLiteral("d"), 60)));
    EXPECT_EQ(page(1).calls.first().xmlCdrUuid, QStringLiteral("d-1"));
    {
        // A second named connection to the same file stands in for the other instance. The update
        // leaves the row count at 60, so comparing counts would not reveal the change.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other instance"));
        other.setDatabaseName(base->databasePath());
        ASSERT_TRUE(other.open());
        // The row with id 1 is expected to be the first of the list just written, although this is
        // the third list. Only definition is replaced, so reading back e-1 shows that the uuid
        // comes from the stored JSON and not from dataId. e-1 has the same start as d-1 and keeps
        // its place at the top.
        BaseDAO::exec(other, QStringLiteral("UPDATE callTable SET definition = ? WHERE id = 1"),
                      {JsonFields::toText(CallConverter::callToJson(*callPage(QStringLiteral("e"), 1).first()))});
        other.close();
    }
    // Qt requires that no QSqlDatabase object for a connection is still alive when it is removed,
    // which is why other lives in its own block.
    QSqlDatabase::removeDatabase(QStringLiteral("other instance"));
    EXPECT_EQ(page(1).calls.first().xmlCdrUuid, QStringLiteral("e-1"));
}

TEST_F(CallDaoTest, ARowThatNoLongerReadsFailsTheReadInTheWorkerAndOnTheLoop)
{
    ASSERT_TRUE(dao->insertCalls(callPage(QStringLiteral("c"), 60)));
    // The JSON still parses, but the uuid is a number where text is expected. One such row fails
    // the whole read: page 1 comes back with an error and no calls, not with the 59 good ones.
    BaseDAO::exec(base->openDataBase(), QStringLiteral("UPDATE callTable SET definition = '{\"xmlCdrUuid\": 1}' WHERE id = 7"));
    const Page broken = page(1);
    ASSERT_TRUE(broken.error.has_value());
    EXPECT_FALSE(broken.duringCall);
    EXPECT_TRUE(broken.calls.isEmpty());

    // Row 7 stays while the row count falls from 60 to 40, below the worker threshold. The same
    // bad row is now met inside getCalls, so the error arrives as an exception instead of through
    // the callback.
    BaseDAO::exec(base->openDataBase(), QStringLiteral("DELETE FROM callTable WHERE id > 40"));
    EXPECT_THROW(page(1), TypeError);  // few rows: decoded in the call, which throws
}

TEST_F(CallDaoTest, WritingAListStoresItsEntriesAndAFailedWriteKeepsTheOldOnes)
{
    QList<std::optional<Call>> calls = callPage(QStringLiteral("c"), 3);
    // An entry without a value is skipped, so four entries store three rows and the first call
    // read back is calls[1].
    calls.prepend(std::nullopt);
    ASSERT_TRUE(dao->insertCalls(calls));
    EXPECT_EQ(rows("callTable"), 3);
    const Call read = page(1).calls.first();
    EXPECT_EQ(read, *calls[1]);

    failInsertsOf("callTable", "dataId", "boom");
    QList<std::optional<Call>> next = callPage(QStringLiteral("n"), 4);
    // The refused row is the third of four, so a write that went row by row without a rollback
    // could leave n-1 and n-2 behind. Finding exactly c-1 to c-3 shows that the list is replaced
    // as a whole or not at all.
    next[2]->xmlCdrUuid = QStringLiteral("boom");
    EXPECT_THROW(dao->insertCalls(next), DatabaseException);
    EXPECT_EQ(ids(page(1).calls), (QStringList{"c-1", "c-2", "c-3"}));
}

// The list write binds its texts itself: each row must hold exactly what a
// QSqlQuery binding of the same texts stores (kind and bytes).
TEST_F(CallDaoTest, CachedRowsHoldTheTextsAQueryBindingStores)
{
    QList<std::optional<Call>> calls = callPage(QStringLiteral("c"), 6);
    calls[0]->callerIdName = QStringLiteral("Jos\u00e9 \u4e2d\u6587 \U0001F600");
    calls[1]->callerIdName = QStringLiteral("quote \" backslash \\ tab \t nul ") + QChar(0) + QStringLiteral(" end");
    calls[2]->xmlCdrUuid = QStringLiteral("\u00fcid-\U0001F600");
    // Half of a surrogate pair has no valid UTF-8 form, so both ways of writing must settle on the
    // same replacement bytes.
    calls[3]->xmlCdrUuid = QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate");
    calls[3]->callerIdName = QStringLiteral("lone ") + QChar(0xDC00) + QStringLiteral(" surrogate");
    calls[4]->xmlCdrUuid = QString();
    calls[5]->xmlCdrUuid = QStringLiteral("");
    ASSERT_TRUE(dao->insertCalls(calls));

    const QSqlDatabase db = base->openDataBase();
    // A temporary table belongs to the connection that created it, so filling and reading it must
    // go through db as well.
    BaseDAO::exec(db, QStringLiteral("CREATE TEMP TABLE expected (id INTEGER PRIMARY KEY, dataId TEXT, definition TEXT)"));
    for (const std::optional<Call>& call : calls)
        BaseDAO::exec(db, QStringLiteral("INSERT INTO expected (dataId, definition) VALUES (?, ?)"),
                      {call->xmlCdrUuid, CallConverter::callToJsonText(*call)});
    // hex compares the stored bytes, including any after a nul character, and typeof tells a NULL
    // from a text without characters, which hex shows alike. Ordering by id pairs the rows in the
    // order they were written.
    const QString shape = QStringLiteral(
        "SELECT typeof(dataId), hex(dataId), typeof(definition), hex(definition) FROM %1 ORDER BY id");
    QSqlQuery stored = BaseDAO::exec(db, shape.arg(QLatin1String("callTable")));
    QSqlQuery expected = BaseDAO::exec(db, shape.arg(QLatin1String("expected")));
    qsizetype count = 0;
    while (expected.next()) {
        ASSERT_TRUE(stored.next()) << count;
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(stored.value(column).toString().toStdString(), expected.value(column).toString().toStdString())
                << count << " " << column;
        ++count;
    }
    // The loop is driven by expected, so surplus rows in callTable show up only here. The count
    // check below keeps the test from passing on an empty expected table.
    EXPECT_FALSE(stored.next());
    EXPECT_EQ(count, calls.size());
}

TEST_F(CallDaoTest, VoiceMailsArePagedNewestFirstAndSearchedByNameOrNumberAsTyped)
{
    QList<std::optional<VoiceMailModel>> list = voiceMailPage(QStringLiteral("v"), 35);
    std::reverse(list.begin(), list.end());
    QuorvixContact bob;
    bob.contactNameGiven = QStringLiteral("Bob");
    bob.contactNameFamily = QStringLiteral("Baker");
    // After the reversal index 0 is v-35 and index 1 is v-34. Both lie beyond the first 30, so
    // finding them on page 1 of a search shows that the whole table is searched.
    list[0]->contact = bob;  // v-35
    list[1]->callerIdNumber = QStringLiteral("Anonymous");  // v-34
    list.append(std::nullopt);
    ASSERT_TRUE(dao->insertVoiceMails(list));
    EXPECT_EQ(rows("voiceMailTable"), 35);

    const QList<VoiceMailModel> first = dao->getVoiceMails(1, 30, QString());
    ASSERT_EQ(first.size(), 30);
    EXPECT_EQ(first.first().voicemailMessageUuid, QStringLiteral("v-1"));
    EXPECT_EQ(dao->getVoiceMails(2, 30, QString()).size(), 5);
    EXPECT_TRUE(dao->getVoiceMails(3, 30, QString()).isEmpty());

    const auto found = [&](const QString& text) {
        QStringList out;
        for (const VoiceMailModel& v : dao->getVoiceMails(1, 30, text)) out << v.voicemailMessageUuid;
        return out;
    };
    EXPECT_EQ(found(QStringLiteral("bob bak")), QStringList{"v-35"});
    EXPECT_EQ(found(QStringLiteral("Anon")), QStringList{"v-34"});
    EXPECT_EQ(found(QStringLiteral("anon")), QStringList{});
    EXPECT_EQ(found(QStringLiteral("7185550002")), QStringList{"v-2"});
}

TEST_F(CallDaoTest, ExtensionsKeepTheirOrder)
{
    // Neither sorted by uuid nor by number, so only the order of insertion gives this list back.
    // The later write with one entry shows that a write replaces the list.
    const QList<Extension> list{{QStringLiteral("u2"), QStringLiteral("1002"), std::nullopt, QStringLiteral("Sam")},
                                {QStringLiteral("u1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("1001")}};
    ASSERT_TRUE(dao->insertExtensions(list));
    EXPECT_EQ(dao->getExtensions(), list);
    ASSERT_TRUE(dao->insertExtensions({list[1]}));
    EXPECT_EQ(dao->getExtensions(), QList<Extension>{list[1]});
}

TEST_F(CallDaoTest, DestinationsByTypeAndFavourite)
{
    const auto destination = [](const char* uuid, const char* number) {
        Destination d;
        d.destinationUuid = QString::fromUtf8(uuid);
        d.destinationNumber = QString::fromUtf8(number);
        d.destinationDescription = QStringLiteral("Main");
        return d;
    };
    ASSERT_TRUE(dao->insertDestinations({destination("d1", "3055550100"), destination("d2", "3055550199")}, "1"));
    ASSERT_TRUE(dao->insertFavoriteDestination(destination("d3", "3055550111"), "3"));
    // Displaces d3: a type holds one favourite at a time, so d4 alone is expected below.
    ASSERT_TRUE(dao->insertFavoriteDestination(destination("d4", "3055550122"), "3"));
    // Written after the favourite on purpose: replacing the ordinary entries of type 3 must leave
    // d4 in place.
    ASSERT_TRUE(dao->insertDestinations({destination("d5", "3055550133")}, "3"));

    EXPECT_EQ(dao->getDestination("1"), (QList<Destination>{destination("d1", "3055550100"), destination("d2", "3055550199")}));
    EXPECT_EQ(dao->getDestination("3", true), QList<Destination>{destination("d4", "3055550122")});
    EXPECT_EQ(dao->getDestination("3", false), QList<Destination>{destination("d5", "3055550133")});
    EXPECT_TRUE(dao->getDestination("1", true).isEmpty());

    ASSERT_TRUE(dao->insertDestinations({destination("d6", "3055550144")}, "1"));
    EXPECT_EQ(dao->getDestination("1"), QList<Destination>{destination("d6", "3055550144")});
    EXPECT_EQ(dao->getDestination("3", true).size(), 1);  // other types and the favourite stay
}

TEST_F(CallDaoTest, TheDefaultVoiceNumberIsOneRowUpdatedInPlace)
{
    EXPECT_EQ(dao->getVoiceDestinationSettings(), std::nullopt);
    Destination d;
    d.destinationUuid = QStringLiteral("d1");
    d.destinationNumber = QStringLiteral("3055550100");
    d.destinationDescription = QStringLiteral("not kept");
    ASSERT_TRUE(dao->saveVoiceDestinationSettings(d));
    // Changing the uuid as well as the number shows that the row is not keyed by uuid, which would
    // leave two rows.
    d.destinationUuid = QStringLiteral("d2");
    d.destinationNumber = QStringLiteral("3055550199");
    ASSERT_TRUE(dao->saveVoiceDestinationSettings(d));
    EXPECT_EQ(rows("DestinationSettings"), 1);
    const std::optional<Destination> stored = dao->getVoiceDestinationSettings();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->destinationUuid, QStringLiteral("d2"));
    EXPECT_EQ(stored->destinationNumber, QStringLiteral("3055550199"));
    EXPECT_EQ(stored->destinationDescription, std::nullopt);
}

TEST_F(CallDaoTest, TheMobileNumberIsReplacedInOneTransaction)
{
    EXPECT_EQ(dao->getSimPhoneNumber(), std::nullopt);
    ASSERT_TRUE(dao->saveSimPhoneNumber({QStringLiteral("+13055550111"), false}));
    ASSERT_TRUE(dao->saveSimPhoneNumber({QStringLiteral("+13055550122"), true}));
    EXPECT_EQ(rows("SimPhoneNumber"), 1);
    EXPECT_EQ(dao->getSimPhoneNumber(), (SimPhoneNumber{QStringLiteral("+13055550122"), true}));

    // An insert that fails after the delete keeps the verified number.
    failInsertsOf("SimPhoneNumber", "phoneNumber", "+13055550133");
    EXPECT_THROW(dao->saveSimPhoneNumber({QStringLiteral("+13055550133"), true}), DatabaseException);
    EXPECT_EQ(dao->getSimPhoneNumber(), (SimPhoneNumber{QStringLiteral("+13055550122"), true}));
}

TEST_F(CallDaoTest, TheContactUseCounterKeepsOneRowPerContact)
{
    ASSERT_TRUE(dao->registerContactAction(QStringLiteral("c-1")));
    ASSERT_TRUE(dao->registerContactAction(QStringLiteral("c-1")));
    ASSERT_TRUE(dao->registerContactAction(QStringLiteral("2125550142")));
    QSqlQuery q = BaseDAO::exec(base->openDataBase(),
                                QStringLiteral("SELECT frequentContactId, frequentContactAction, frequentContactDate "
                                               "FROM FrequentContact ORDER BY id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("c-1"));
    EXPECT_EQ(q.value(1).toInt(), 2);
    // The date is taken when the action is registered, so the test can check its format but not
    // its value.
    EXPECT_TRUE(JsonTextValues::parseIsoDateTime(q.value(2).toString()).has_value());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_FALSE(q.next());
}

TEST_F(CallDaoTest, TheAudioCacheKeepsOneRowPerId)
{
    EXPECT_EQ(dao->getFileUri(QStringLiteral("call-1")), std::nullopt);
    ASSERT_TRUE(dao->saveFileUri(QStringLiteral("call-1"), QStringLiteral("/cache/a.mp3")));
    ASSERT_TRUE(dao->saveFileUri(QStringLiteral("call-2"), QStringLiteral("/cache/b.mp3")));
    // A repeated id overwrites its path, so three saves over two ids leave two rows, and call-2 is
    // untouched.
    ASSERT_TRUE(dao->saveFileUri(QStringLiteral("call-1"), QStringLiteral("/cache/a (2).mp3")));
    EXPECT_EQ(rows("AudioCache"), 2);
    EXPECT_EQ(dao->getFileUri(QStringLiteral("call-1")), QStringLiteral("/cache/a (2).mp3"));
    EXPECT_EQ(dao->getFileUri(QStringLiteral("call-2")), QStringLiteral("/cache/b.mp3"));
}

TEST_F(CallDaoTest, TheTwoPreferences)
{
    EXPECT_EQ(dao->getQuorvixCallerNumber(), std::nullopt);
    EXPECT_TRUE(dao->saveQuorvixCallerNumber(QStringLiteral("+13055550000")));
    EXPECT_EQ(dao->getQuorvixCallerNumber(), QStringLiteral("+13055550000"));
    EXPECT_EQ(prefs->values.value(QStringLiteral("quorvix_caller_number")), QStringLiteral("+13055550000"));
    // A refused preference write is reported as false, unlike a refused database write, which
    // throws. The flag is cleared again because the extension saved next goes through the same
    // store.
    prefs->failWrites = true;
    EXPECT_FALSE(dao->saveQuorvixCallerNumber(QStringLiteral("+1")));
    prefs->failWrites = false;

    ASSERT_TRUE(dao->saveMyExtension({QStringLiteral("u1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana Demo")}));
    const QJsonObject details = JsonFields::parseObject(prefs->values.value(QStringLiteral("extensionDetails")).toString(),
                                                        QStringLiteral("details"));
    // The details are stored as JSON text holding just these two keys. The objects are compared
    // whole, so an added uuid key would fail the test.
    EXPECT_EQ(details, (QJsonObject{{"extension", "1001"}, {"description", "Dana Demo"}}));
}

} // namespace
