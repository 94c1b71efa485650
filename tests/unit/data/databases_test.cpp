/*
 * Runs BaseDAOImpl and TransferUsageStore against real SQLite files in temporary directories. The
 * cache tests open the database through openDataBase() and then look at the schema, the version
 * number and the row counts with the helpers below, covering fresh, outdated, reopened, deleted
 * and unopenable files. The transfer tests record uses through one store and read them back as the
 * last used target and a ranked list. The two halves differ on failure: the cache throws
 * DatabaseException, while the usage store stays silent and returns nothing.
 */
#include "data/dao/base_dao_impl.h"
#include "data/transfer/transfer_usage_store.h"
#include "domain/exceptions/database_exception.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Reads the names from SQLite's own catalogue. The LIKE filter leaves out internal entries such as
// automatic indexes, which would otherwise upset the exact comparisons and counts.
QStringList schemaNames(const QSqlDatabase& db, const char* type)
{
    QStringList names;
    QSqlQuery q = BaseDAO::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name"),
                                {QLatin1String(type)});
    while (q.next()) names << q.value(0).toString();
    return names;
}

// A file that never had a version set reads as 0, so -1 can only mean that the query gave no row.
int userVersion(const QSqlDatabase& db)
{
    QSqlQuery q = BaseDAO::exec(db, QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : -1;
}

int rowCount(const QSqlDatabase& db, const QString& table)
{
    // A table name cannot be a bound parameter, so it is joined into the SQL text; pass only fixed
    // names from the tests.
    QSqlQuery q = BaseDAO::exec(db, QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return q.next() ? q.value(0).toInt() : -1;
}

class CacheDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("quorvix.db")); }

    // Writes a file as an older build left it.
    void writeOldFile(int version)
    {
        const QString name = QStringLiteral("old-file");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path());
            // ASSERT_TRUE needs a function returning void, and on failure it leaves only this
            // helper, not the calling test.
            ASSERT_TRUE(db.open());
            // This callTable lacks the definition column and gets one row, so a rebuilt table can
            // be told from a kept one by both its columns and its row count.
            BaseDAO::exec(db, QStringLiteral("CREATE TABLE callTable (id INTEGER PRIMARY KEY, dataId TEXT)"));
            BaseDAO::exec(db, QStringLiteral("INSERT INTO callTable (dataId) VALUES (?)"), {QStringLiteral("c1")});
            BaseDAO::exec(db, QStringLiteral("CREATE TABLE oldOnly (x TEXT)"));
            BaseDAO::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
            db.close();
        }
        // The inner block has already destroyed the QSqlDatabase handle. Qt requires this before
        // removeDatabase(), otherwise it warns that the connection is still in use.
        QSqlDatabase::removeDatabase(name);
    }
};

TEST_F(CacheDatabaseTest, FreshFileHasAllTablesAndIndexes)
{
    BaseDAOImpl dao(dir.path());
    const QSqlDatabase db = dao.openDataBase();
    EXPECT_EQ(userVersion(db), 15);
    QStringList tables = BaseDAOImpl::tableNames();
    // Sorted to match the ORDER BY in schemaNames, since the lists are compared element by
    // element.
    tables.sort();
    EXPECT_EQ(schemaNames(db, "table"), tables);
    EXPECT_EQ(schemaNames(db, "index").size(), 14);
    EXPECT_TRUE(schemaNames(db, "index").contains(QStringLiteral("idx_FrequentContact_frequentContactId")));
    EXPECT_EQ(rowCount(db, QStringLiteral("metaTable")), 0);
    // The same handle on every later call.
    EXPECT_EQ(dao.openDataBase().connectionName(), db.connectionName());
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class UpgradeTest : public CacheDatabaseTest, public ::testing::WithParamInterface<int> {};

TEST_P(UpgradeTest, OtherVersionsAreDroppedAndRecreated)
{
    writeOldFile(GetParam());
    BaseDAOImpl dao(dir.path());
    const QSqlDatabase db = dao.openDataBase();
    EXPECT_EQ(userVersion(db), 15);
    // The row "c1" from writeOldFile is gone: the table was dropped, not migrated.
    EXPECT_EQ(rowCount(db, QStringLiteral("callTable")), 0);
    // The rebuilt table has the current columns.
    EXPECT_NO_THROW(BaseDAO::exec(db, QStringLiteral("INSERT INTO callTable (dataId, definition) VALUES (?, ?)"),
                                  {QStringLiteral("c2"), QStringLiteral("{}")}));
    EXPECT_EQ(schemaNames(db, "index").size(), 14);
}

// 14 and 16 lie directly on either side of the current 15, so a file from a newer build is rebuilt
// just like an older one.
INSTANTIATE_TEST_SUITE_P(Versions, UpgradeTest, ::testing::Values(1, 14, 16));

TEST_F(CacheDatabaseTest, ReopenKeepsRowsAndIndexStatementsAreConditional)
{
    // Spliced into the SQL text, this value would close the string literal and start a DROP TABLE.
    // As a bound value it has to come back character for character.
    const QString hostile = QStringLiteral("x'); DROP TABLE contactTable; --");
    {
        BaseDAOImpl dao(dir.path());
        BaseDAO::exec(dao.openDataBase(), QStringLiteral("INSERT INTO contactTable (dataId, definition) VALUES (?, ?)"),
                      {QStringLiteral("k1"), hostile});
    }
    BaseDAOImpl again(dir.path());
    const QSqlDatabase db = again.openDataBase();
    // The second open meets indexes that already exist and must neither fail on them nor change
    // their number.
    EXPECT_EQ(schemaNames(db, "index").size(), 14);
    QSqlQuery q = BaseDAO::exec(db, QStringLiteral("SELECT definition FROM contactTable WHERE dataId = ?"),
                                {QStringLiteral("k1")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), hostile);
}

TEST_F(CacheDatabaseTest, ErrorInsideATransactionLeavesEarlierRowsIntact)
{
    BaseDAOImpl dao(dir.path());
    QSqlDatabase db = dao.openDataBase();
    BaseDAO::inTransaction(db, [&] {
        for (const char* id : {"a", "b"})
            BaseDAO::exec(db, QStringLiteral("INSERT INTO callTable (dataId, definition) VALUES (?, ?)"),
                          {QLatin1String(id), QStringLiteral("{}")});
    });
    // The DELETE and the first INSERT succeed and would leave one row. The missing table then
    // makes the third statement throw, and the rollback has to bring back both "a" and "b".
    EXPECT_THROW(BaseDAO::inTransaction(db,
                                        [&] {
                                            BaseDAO::exec(db, QStringLiteral("DELETE FROM callTable"));
                                            BaseDAO::exec(db, QStringLiteral("INSERT INTO callTable (dataId) VALUES (?)"),
                                                          {QStringLiteral("c")});
                                            BaseDAO::exec(db, QStringLiteral("INSERT INTO noSuchTable VALUES (?)"), {1});
                                        }),
                 DatabaseException);
    EXPECT_EQ(rowCount(db, QStringLiteral("callTable")), 2);
}

TEST_F(CacheDatabaseTest, DeleteRemovesTheFileAndNextOpenRecreates)
{
    BaseDAOImpl dao(dir.path());
    BaseDAO::exec(dao.openDataBase(), QStringLiteral("INSERT INTO faxTable (dataId) VALUES (?)"), {QStringLiteral("f")});
    // The file is deleted although this dao has already opened it, so the next openDataBase() has
    // to build a new one instead of handing out the old handle.
    EXPECT_TRUE(dao.initDeleteDb());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(rowCount(dao.openDataBase(), QStringLiteral("faxTable")), 0);

    // Deleting where no database exists counts as success and must not create the directory on the
    // way.
    BaseDAOImpl missing(dir.filePath(QStringLiteral("not/there")));
    EXPECT_TRUE(missing.initDeleteDb());
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("not"))).exists());
}

TEST_F(CacheDatabaseTest, FailedOpenKeepsNoHandle)
{
    // A directory where the file should be makes the open fail.
    QDir(dir.path()).mkpath(QStringLiteral("quorvix.db"));
    BaseDAOImpl dao(dir.path());
    EXPECT_THROW(dao.openDataBase(), DatabaseException);
    QDir(dir.path()).rmdir(QStringLiteral("quorvix.db"));
    // The same object must recover once the obstacle is gone; a handle kept from the failed open
    // would stand in the way.
    EXPECT_EQ(userVersion(dao.openDataBase()), 15);
}

// Transfer usage --------------------------------------------------------------

class TransferUsageTest : public ::testing::Test {
protected:
    // Declared before the store, so it is destroyed after it and the directory is removed last.
    QTemporaryDir dir;
    std::unique_ptr<TransferUsageStore> store = std::make_unique<TransferUsageStore>(dir.path());
    const QString me = QStringLiteral("ana@example.test|101");

    void use(const QString& target, int times)
    {
        for (int i = 0; i < times; ++i) {
            store->recordUse(me, target, target, false);
            QThread::msleep(2);  // distinct last_used times
        }
    }
    static QStringList targets(const QList<TransferUsage>& rows)
    {
        QStringList out;
        for (const auto& r : rows) out << r.target;
        return out;
    }
};

TEST_F(TransferUsageTest, CountsAndRefreshesOneRowPerTarget)
{
    store->recordUse(me, QStringLiteral("3055550123"), QStringLiteral("(305) 555-0123"), false);
    auto first = store->lastUsed(me);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->count, 1);
    // Keeps the two times apart, as the check on last_used below is strict.
    QThread::msleep(2);
    // Same target with another label and extension flag: the row is updated and takes over both
    // new values.
    store->recordUse(me, QStringLiteral("3055550123"), QStringLiteral("Reception"), true);
    const auto second = store->lastUsed(me);
    EXPECT_EQ(second->count, 2);
    EXPECT_EQ(second->label, QStringLiteral("Reception"));
    EXPECT_TRUE(second->is_extension);
    EXPECT_GT(second->last_used, first->last_used);
    EXPECT_EQ(store->mostUsed(me).size(), 1);
}

TEST_F(TransferUsageTest, RankingByCountThenRecency)
{
    use(QStringLiteral("a"), 3);
    use(QStringLiteral("c"), 1);
    use(QStringLiteral("b"), 3);
    // "a" and "b" tie at three uses and "b" was used later, so it leads. "c" is more recent than
    // "a" but has one use, and count goes first.
    EXPECT_EQ(targets(store->mostUsed(me)), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(TransferUsageTest, RecentEntryIsExcludedFromMostUsedWhichStillHoldsFive)
{
    use(QStringLiteral("t1"), 7);
    use(QStringLiteral("t2"), 6);
    use(QStringLiteral("t3"), 5);
    use(QStringLiteral("t4"), 4);
    use(QStringLiteral("t5"), 3);
    use(QStringLiteral("t6"), 2);
    use(QStringLiteral("t7"), 1);
    use(QStringLiteral("t3"), 1);  // now the recent one, still in the top five
    const auto recent = store->lastUsed(me);
    ASSERT_TRUE(recent.has_value());
    EXPECT_EQ(recent->target, QStringLiteral("t3"));
    // The exclusion has to come before the limit of five. With t3 now at 6 uses the top five are
    // t1, t3, t2, t4 and t5; dropping t3 afterwards would leave four, while t6 must move up.
    EXPECT_EQ(targets(store->mostUsed(me, recent->target)),
              (QStringList{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t4"), QStringLiteral("t5"),
                           QStringLiteral("t6")}));
}

TEST_F(TransferUsageTest, AccountsAreSeparateAndSurviveReopen)
{
    use(QStringLiteral("x"), 1);
    EXPECT_FALSE(store->lastUsed(QStringLiteral("other|")).has_value());
    EXPECT_TRUE(store->mostUsed(QStringLiteral("other|")).isEmpty());
    // The new store is constructed before the assignment destroys the old one, so both exist for a
    // moment. The row read next must come from the file.
    store = std::make_unique<TransferUsageStore>(dir.path());
    EXPECT_EQ(store->lastUsed(me)->target, QStringLiteral("x"));
}

TEST_F(TransferUsageTest, UnopenableDatabaseGivesNothingAndRaisesNothing)
{
    QTemporaryDir other;
    // A directory in the place of the database file makes the open fail, as in
    // FailedOpenKeepsNoHandle.
    QDir(other.path()).mkpath(QStringLiteral("transfer_usage.db"));
    TransferUsageStore broken(other.path());
    EXPECT_NO_THROW(broken.recordUse(me, QStringLiteral("t"), QStringLiteral("t"), false));
    EXPECT_FALSE(broken.lastUsed(me).has_value());
    EXPECT_TRUE(broken.mostUsed(me).isEmpty());
}

}  // namespace
