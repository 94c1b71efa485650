#include "message_fakes.h"

#include "data/converters/json_fields.h"
#include "data/converters/message_sms_converter.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/message_dao_impl.h"
#include "support/wait.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

MessageThread thread(const QString& id, const QString& name, const QString& number = QStringLiteral("+13055550100"))
{
    MessageThread t;
    t.id = id;
    t.externalName = name;
    t.externalPhoneNumber = number;
    t.lastMessageDate = QDateTime(QDate(2024, 6, 3), QTime(10, 0));
    return t;
}

QList<MessageThread> threads(int count, const QString& prefix = QStringLiteral("cv"))
{
    QList<MessageThread> out;
    for (int i = 1; i <= count; ++i) out.append(thread(prefix + QString::number(i), QStringLiteral("Customer %1").arg(i)));
    return out;
}

class MessageDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        base = std::make_shared<BaseDAOImpl>(dir.path());
        dao = std::make_shared<MessageDAOImpl>(base);
    }

    int rowCount(const char* table)
    {
        QSqlQuery q = BaseDAO::exec(base->openDataBase(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // A message row as the service's form, dated `minute` minutes past 10:00 UTC.
    void insertMessage(const QString& conversation, int minute, const QString& definition = QString())
    {
        const QString id = QStringLiteral("%1-m%2").arg(conversation).arg(minute);
        const QString json = definition.isEmpty()
                                 ? QStringLiteral(R"({"id": "%1", "messageText": "n%2", "clientDate": "2024-06-03T10:%3:00Z"})")
                                       .arg(id)
                                       .arg(minute)
                                       .arg(minute, 2, 10, QLatin1Char('0'))
                                 : definition;
        BaseDAO::exec(base->openDataBase(),
                      QStringLiteral("INSERT INTO messageTable (dataId, destination, definition) VALUES (?, ?, ?)"),
                      {id, conversation, json});
    }

    QList<Message> messagesOf(const QString& conversation, std::optional<AppError>* failure = nullptr)
    {
        std::optional<QList<Message>> out;
        std::optional<AppError> error;
        dao->getMessages(conversation, [&](QList<Message> m) { out = std::move(m); },
                         [&](const AppError& e) { error = e; });
        EXPECT_FALSE(out || error) << "answered during the call";
        EXPECT_TRUE(waitUntil([&] { return out || error; }));
        if (failure) *failure = error;
        return out.value_or(QList<Message>());
    }

    QTemporaryDir dir;
    std::shared_ptr<BaseDAOImpl> base;
    std::shared_ptr<MessageDAOImpl> dao;
};

TEST_F(MessageDaoTest, AWriteReplacesTheWholeList)
{
    ASSERT_TRUE(dao->insertConversations(threads(10)));
    ASSERT_TRUE(dao->insertConversations(threads(3, QStringLiteral("new"))));
    EXPECT_EQ(rowCount("conversationTable"), 3);
    EXPECT_EQ(ids(dao->getConversation(QString())), (QStringList{"new1", "new2", "new3"}));

    QSqlQuery q = BaseDAO::exec(base->openDataBase(), QStringLiteral("SELECT dataId, definition FROM conversationTable ORDER BY id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("new1"));
    EXPECT_EQ(JsonFields::parseObject(q.value(1).toString(), QStringLiteral("row")),
              MessageSmsConverter::messageThreadToJson(thread(QStringLiteral("new1"), QStringLiteral("Customer 1"))));
}

TEST_F(MessageDaoTest, TheFirstThirtyMatchesInListOrder)
{
    QList<MessageThread> list = threads(45);
    list[40] = thread(QStringLiteral("ann"), QStringLiteral("ANN ARCHER"), QStringLiteral("+1 (212) 555-0142"));
    ASSERT_TRUE(dao->insertConversations(list));

    const QList<MessageThread> all = dao->getConversation(QString());
    ASSERT_EQ(all.size(), 30);
    EXPECT_EQ(all.first().id, QStringLiteral("cv1"));
    EXPECT_EQ(all.last().id, QStringLiteral("cv30"));

    struct Row {
        const char* term;
        QStringList found;
    };
    const std::vector<Row> rows = {
        {"ann arch", {"ann"}},           // the name, ignoring case
        {"555-0142", {"ann"}},           // the number, as typed
        {"5550142", {}},                 // not as stored
        {"Customer 4", {"cv4", "cv40", "cv42", "cv43", "cv44", "cv45"}},
        {"nobody", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.term);
        EXPECT_EQ(ids(dao->getConversation(QString::fromUtf8(row.term))), row.found);
    }
}

TEST_F(MessageDaoTest, RowsThatCannotBeReadAreLeftOut)
{
    ASSERT_TRUE(dao->insertConversations(threads(2)));
    BaseDAO::exec(base->openDataBase(), QStringLiteral("INSERT INTO conversationTable (dataId, definition) VALUES (?, ?)"),
                  {QStringLiteral("bad1"), QStringLiteral("{not json")});
    BaseDAO::exec(base->openDataBase(), QStringLiteral("INSERT INTO conversationTable (dataId, definition) VALUES (?, ?)"),
                  {QStringLiteral("bad2"), QStringLiteral(R"({"id": 7})")});
    EXPECT_EQ(ids(dao->getConversation(QString())), (QStringList{"cv1", "cv2"}));
}

TEST_F(MessageDaoTest, UpdateRewritesTheRowOfItsIdOnly)
{
    ASSERT_TRUE(dao->insertConversations(threads(3)));
    MessageThread changed = thread(QStringLiteral("cv2"), QStringLiteral("Renamed"));
    changed.pinedAt = QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);
    ASSERT_TRUE(dao->updateMessageThread(changed));
    const QList<MessageThread> read = dao->getConversation(QString());
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[1].externalName, QStringLiteral("Renamed"));
    EXPECT_TRUE(read[1].isPinned);
    EXPECT_EQ(read[0].externalName, QStringLiteral("Customer 1"));

    EXPECT_TRUE(dao->updateMessageThread(thread(QStringLiteral("elsewhere"), QStringLiteral("X"))));
    EXPECT_TRUE(dao->updateMessageThread(MessageThread{})) << "no id: no row";
    EXPECT_EQ(ids(dao->getConversation(QString())), (QStringList{"cv1", "cv2", "cv3"}));
}

TEST_F(MessageDaoTest, CachedMessagesComeNewestFirstAlsoFromTheWorker)
{
    for (int minute : {5, 1, 9}) insertMessage(QStringLiteral("small"), minute);
    for (int minute = 0; minute < 51; ++minute) insertMessage(QStringLiteral("large"), (minute * 13) % 51);
    insertMessage(QStringLiteral("other"), 3);

    const QList<Message> small = messagesOf(QStringLiteral("small"));
    ASSERT_EQ(small.size(), 3);
    EXPECT_EQ(small[0].messageText, QStringLiteral("n9"));
    EXPECT_EQ(small[2].messageText, QStringLiteral("n1"));

    const QList<Message> large = messagesOf(QStringLiteral("large"));
    ASSERT_EQ(large.size(), 51);
    for (qsizetype i = 1; i < large.size(); ++i) EXPECT_GT(large[i - 1].clientDate, large[i].clientDate);
    EXPECT_EQ(large.first().messageText, QStringLiteral("n50"));

    EXPECT_TRUE(messagesOf(QStringLiteral("nobody")).isEmpty());
}

TEST_F(MessageDaoTest, AMessageRowThatCannotBeReadFailsTheList)
{
    for (int minute = 0; minute < 60; ++minute) insertMessage(QStringLiteral("large"), minute);
    insertMessage(QStringLiteral("large"), 99, QStringLiteral(R"({"readAt": "never"})"));
    std::optional<AppError> failure;
    EXPECT_TRUE(messagesOf(QStringLiteral("large"), &failure).isEmpty());
    EXPECT_TRUE(failure.has_value()) << "decoded again here after the worker failed, and reported";
}

} // namespace
