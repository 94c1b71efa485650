#include "data/converters/json_fields.h"
#include "data/converters/quorvix_contact_converter.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/quorvix_contact_dao_impl.h"
#include "domain/exceptions/database_exception.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QuorvixContact contact(const char* uuid, const char* given, const char* number = "2125550142")
{
    QuorvixContact c;
    if (uuid) c.contactUuid = QString::fromUtf8(uuid);
    c.contactNameGiven = QString::fromUtf8(given);
    c.phones = {{std::nullopt, QString::fromUtf8(number)}};
    return c;
}

class ContactDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        base = std::make_shared<BaseDAOImpl>(dir.path());
        dao = std::make_shared<QuorvixContactDAOImpl>(base);
    }

    // The rows as (dataId, contact read back from "definition"), in row order.
    QList<std::pair<QVariant, QuorvixContact>> rows()
    {
        QList<std::pair<QVariant, QuorvixContact>> out;
        QSqlQuery q = BaseDAO::exec(base->openDataBase(), QStringLiteral("SELECT dataId, definition FROM contactTable ORDER BY id"));
        while (q.next()) {
            out.append({q.value(0), QuorvixContactConverter::quorvixContactFromJson(
                                        JsonFields::parseObject(q.value(1).toString(), QStringLiteral("row")))});
        }
        return out;
    }

    QTemporaryDir dir;
    std::shared_ptr<BaseDAOImpl> base;
    std::shared_ptr<QuorvixContactDAOImpl> dao;
};

TEST_F(ContactDaoTest, InsertContactsReplacesTheTableInOrder)
{
    ASSERT_TRUE(dao->insertContacts({contact("u1", "Ann"), contact("u2", "Ben")}));
    ASSERT_TRUE(dao->insertContacts({contact("u3", "Cid"), contact("u1", "Ann")}));
    const auto r = rows();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].first.toString(), QStringLiteral("u3"));
    EXPECT_EQ(r[0].second, contact("u3", "Cid"));
    EXPECT_EQ(r[1].first.toString(), QStringLiteral("u1"));

    ASSERT_TRUE(dao->insertContacts({}));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ContactDaoTest, NewContactAddsARowAndUpdateReplacesOnlyItsOwn)
{
    ASSERT_TRUE(dao->insertContacts({contact("u1", "Ann"), contact("u2", "Ben")}));
    ASSERT_TRUE(dao->insertNewContact(contact("u3", "Cid")));
    ASSERT_TRUE(dao->updateContact(contact("u1", "Annie", "2125550199")));
    const auto r = rows();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].second, contact("u2", "Ben"));
    EXPECT_EQ(r[1].second, contact("u3", "Cid"));
    EXPECT_EQ(r[2].second, contact("u1", "Annie", "2125550199"));

    // A contact without a uuid replaces nothing: it is added.
    ASSERT_TRUE(dao->updateContact(contact(nullptr, "Nobody")));
    EXPECT_EQ(rows().size(), 4);
    EXPECT_TRUE(rows().last().first.isNull());
}

TEST_F(ContactDaoTest, AFailedWriteLeavesTheTableAsItWas)
{
    ASSERT_TRUE(dao->insertContacts({contact("u1", "Ann")}));
    // A trigger that refuses one row makes the batch fail half way.
    BaseDAO::exec(base->openDataBase(),
                  QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON contactTable WHEN NEW.dataId = 'bad' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(dao->insertContacts({contact("u2", "Ben"), contact("bad", "Bad")}), DatabaseException);
    EXPECT_THROW(dao->updateContact(contact("bad", "Bad")), DatabaseException);
    const auto r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].second, contact("u1", "Ann"));
}

} // namespace
