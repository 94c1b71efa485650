/*
 * Checks how fax data survives being turned into other forms: first the JSON that FaxConverter
 * reads and writes, then the offline copy that FaxDAOImpl keeps. The JSON tests parse literals
 * into models, where a member of the wrong kind must throw TypeError, and write models back to
 * compare. The offline tests each work in a temporary directory of their own, insert whole lists
 * and read them back page by page.
 */
#include "data/converters/fax_converter.h"
#include "data/converters/json_fields.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/fax_dao_impl.h"
#include "domain/exceptions/type_error.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Malformed text gives an empty object, not an error, so a typing mistake in a literal would look
// like missing members.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The number goes into the id, the destination and the epoch: fax(1, ...) is fax-1 to +13055552001
// with epoch 1. Faxes made from different numbers are thus easy to tell apart.
FaxModel fax(int n, const QDateTime& date)
{
    FaxModel f;
    f.faxFileUuid = QStringLiteral("fax-%1").arg(n);
    f.faxMode = QStringLiteral("tx");
    f.faxDestination = QStringLiteral("+1305555%1").arg(2000 + n);
    f.faxCallerIdNumber = QStringLiteral("+13055550190");
    f.faxDate = date;
    f.faxEpoch = n;
    f.status = FaxStatus{2, QStringLiteral("sent")};
    return f;
}

// ---- JSON forms

struct EpochCase {
    const char* json;
    std::optional<qint64> epoch;  // absent: the decoding fails
};

class FaxEpochTest : public ::testing::TestWithParam<EpochCase> {};

TEST_P(FaxEpochTest, ReadsTheDecimalTextOnly)
{
    const EpochCase& c = GetParam();
    if (c.epoch) {
        EXPECT_EQ(FaxConverter::faxFromJson(parse(c.json)).faxEpoch, *c.epoch);
    } else {
        EXPECT_THROW(FaxConverter::faxFromJson(parse(c.json)), TypeError);
    }
}

// A missing or null epoch reads as 0. The bare number 987 is refused although the text "987" is
// accepted, and the last case is refused because it is above the largest qint64, about 9.2e18.
INSTANTIATE_TEST_SUITE_P(Cases, FaxEpochTest,
                         ::testing::Values(EpochCase{R"({"faxEpoch": "987"})", 987}, EpochCase{R"({})", 0},
                                           EpochCase{R"({"faxEpoch": null})", 0},
                                           EpochCase{R"({"faxEpoch": "abc"})", std::nullopt},
                                           EpochCase{R"({"faxEpoch": 987})", std::nullopt},
                                           EpochCase{R"({"faxEpoch": "99999999999999999999"})", std::nullopt}));

TEST(FaxForms, ServerFormReadsEveryMemberAndConvertsTheDateToLocalTime)
{
    const FaxModel f = FaxConverter::faxFromJson(parse(R"({
        "faxFileUuid": "u1", "faxMode": "rx", "faxDestination": "+13055550190", "faxFileType": "pdf",
        "faxCallerIdName": null, "faxCallerIdNumber": "+17865553000", "faxDate": "2024-03-01T14:00:00+00:00",
        "faxEpoch": "3", "recipientName": "Ada", "notes": "n", "status": {"id": 2, "name": "received"}})"));
    EXPECT_EQ(f.faxFileUuid, QStringLiteral("u1"));
    // Null reads as an absent value, which is not the same as an empty name.
    EXPECT_EQ(f.faxCallerIdName, std::nullopt);
    ASSERT_TRUE(f.faxDate);
    EXPECT_EQ(f.faxDate->timeSpec(), Qt::LocalTime);
    // Compared in UTC, so the test gives the same result in whatever time zone it runs.
    EXPECT_EQ(f.faxDate->toUTC(), QDateTime(QDate(2024, 3, 1), QTime(14, 0), Qt::UTC));
    EXPECT_EQ(f.status, (FaxStatus{2, QStringLiteral("received")}));
}

TEST(FaxForms, AMemberOfTheWrongKindFailsTheWholeFax)
{
    // In turn: a number for a text, a text that is no date, a text for an object, an id with a
    // fraction, and an id far outside the range of an integer.
    for (const char* json : {R"({"faxDestination": 5})", R"({"faxDate": "yesterday"})", R"({"status": "sent"})",
                             R"({"status": {"id": 1.5}})", R"({"status": {"id": 1e300}})"}) {
        EXPECT_THROW(FaxConverter::faxFromJson(parse(json)), TypeError) << json;
    }
    // An absent status and a status without id are fine.
    EXPECT_EQ(FaxConverter::faxFromJson(parse(R"({"status": null})")).status, std::nullopt);
    // A missing id reads as 0, and the name is still kept.
    EXPECT_EQ(FaxConverter::faxFromJson(parse(R"({"status": {"name": "x"}})")).status,
              (FaxStatus{0, QStringLiteral("x")}));
}

TEST(FaxForms, CacheFormReadsBackTheSameFax)
{
    // The 10 milliseconds are there to show that the written date keeps them: it ends in 09.010
    // below.
    FaxModel full = fax(7, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
    full.recipientName = QStringLiteral("Ada & Co");
    full.notes = QStringLiteral("Quote \"A\"");
    FaxModel empty;  // every optional member absent
    for (const FaxModel& f : {full, empty}) {
        const QJsonObject json = FaxConverter::faxToJson(f);
        // The count is the same for the full and the empty fax: absent members are written too,
        // not left out.
        EXPECT_EQ(json.size(), 11);
        EXPECT_EQ(FaxConverter::faxFromJson(JsonFields::parseObject(JsonFields::toText(json), QStringLiteral("x"))), f);
    }
    const QJsonObject json = FaxConverter::faxToJson(full);
    // Written as text because reading accepts nothing else. A number here would make the cached
    // fax unreadable.
    EXPECT_EQ(json.value(QStringLiteral("faxEpoch")), QJsonValue(QStringLiteral("7")));
    EXPECT_EQ(json.value(QStringLiteral("faxDate")), QJsonValue(QStringLiteral("2024-05-06T07:08:09.010")));
    EXPECT_TRUE(FaxConverter::faxToJson(empty).value(QStringLiteral("status")).isNull());
}

TEST(FaxForms, FaxLines)
{
    const FaxConfiguration line = FaxConverter::faxConfigurationFromJson(parse(
        R"({"faxUuid": "l1", "faxName": "Main", "faxEmail": null, "faxCallerIdName": "Acme", "faxCallerIdNumber": "+1"})"));
    EXPECT_EQ(line.faxEmail, std::nullopt);
    EXPECT_EQ(FaxConverter::faxConfigurationFromJson(FaxConverter::faxConfigurationToJson(line)), line);
    // In turn: no id, a null name, and an e-mail of the wrong kind. Id and name are required,
    // while the e-mail may be null, as in the line above, but not a number.
    for (const char* json : {R"({"faxName": "Main", "faxCallerIdNumber": "+1"})",
                             R"({"faxUuid": "l1", "faxName": null, "faxCallerIdNumber": "+1"})",
                             R"({"faxUuid": "l1", "faxName": "M", "faxCallerIdNumber": "+1", "faxEmail": 3})"}) {
        EXPECT_THROW(FaxConverter::faxConfigurationFromJson(parse(json)), TypeError) << json;
    }
    // The edit screen puts the edited caller-ID name into the line's name.
    FaxConfiguration edited = line;
    edited.faxName = QStringLiteral("Front desk");
    edited.faxEmail = QStringLiteral("fax@acme.test");
    // "Front desk" was put into `faxName` and goes out as faxCallerIdName. The line's earlier
    // caller-ID name "Acme" is not sent, nor are its id and number.
    EXPECT_EQ(FaxConverter::faxConfigurationToJsonForEdit(edited),
              parse(R"({"faxEmail": "fax@acme.test", "faxCallerIdName": "Front desk"})"));
}

TEST(FaxForms, NewFaxFieldsInOrder)
{
    NewFaxModel f{QStringLiteral("+13055552000"), QStringLiteral("Ada"), QStringLiteral("+13055550190"),
                  QStringLiteral("n"), {}};
    const auto fields = FaxConverter::newFaxToJson(f);
    // The model was given five values. The fifth, empty here, is not among the fields.
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], qMakePair(QStringLiteral("faxDestination"), QStringLiteral("+13055552000")));
    EXPECT_EQ(fields[1].first, QStringLiteral("recipientName"));
    EXPECT_EQ(fields[2].first, QStringLiteral("faxCallerIdNumber"));
    EXPECT_EQ(fields[3].first, QStringLiteral("notes"));
}

// ---- offline copy

class FaxDaoTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the directory outlives the objects that work in it.
    QTemporaryDir dir;
    std::shared_ptr<BaseDAOImpl> base = std::make_shared<BaseDAOImpl>(dir.path());
    FaxDAOImpl dao{base};
    const QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(12, 0));

    // n faxes, one hour apart, handed over oldest first.
    QList<FaxModel> faxes(int n, int from = 1)
    {
        QList<FaxModel> out;
        // Counts down, so faxes(3, 100) gives fax-102, fax-101, fax-100, the highest number
        // carrying the latest time.
        for (int i = n - 1; i >= 0; --i) out << fax(from + i, start.addSecs(3600 * (from + i)));
        return out;
    }
    static QStringList ids(const QList<FaxModel>& list)
    {
        QStringList out;
        // An absent id shows as "?" in a failed comparison instead of disappearing from the list.
        for (const FaxModel& f : list) out << f.faxFileUuid.value_or(QStringLiteral("?"));
        return out;
    }
};

TEST_F(FaxDaoTest, PagesOfFifteenNewestFirstPerBox)
{
    ASSERT_TRUE(dao.insertFaxes(true, faxes(20)));
    // Numbered from 100, so a fax that turned up in the wrong box would be recognized by its id.
    ASSERT_TRUE(dao.insertFaxes(false, faxes(3, 100)));

    // Although 99 are asked for, a page has at most 15. Of 20 faxes, page 1 is fax-20 to fax-6 and
    // page 2 the remaining five.
    const QList<FaxModel> first = dao.getFaxes(true, 1, 99);
    ASSERT_EQ(first.size(), 15);
    EXPECT_EQ(first.front().faxFileUuid, QStringLiteral("fax-20"));
    EXPECT_EQ(first.back().faxFileUuid, QStringLiteral("fax-6"));
    EXPECT_EQ(ids(dao.getFaxes(true, 2, 15)),
              (QStringList{"fax-5", "fax-4", "fax-3", "fax-2", "fax-1"}));
    EXPECT_TRUE(dao.getFaxes(true, 3, 15).isEmpty());
    // Pages count from 1. Page 0 gives nothing and is not taken for the first.
    EXPECT_TRUE(dao.getFaxes(true, 0, 15).isEmpty());
    EXPECT_EQ(ids(dao.getFaxes(false, 1, 15)), (QStringList{"fax-102", "fax-101", "fax-100"}));
}

TEST_F(FaxDaoTest, AFaxReadsBackWithTheSameValues)
{
    FaxModel f = fax(1, start);
    // Letters outside ASCII must survive storing as well.
    f.recipientName = QStringLiteral("Núñez");
    f.faxEpoch = 987;
    f.status = FaxStatus{3, QStringLiteral("failed")};
    ASSERT_TRUE(dao.insertFaxes(true, {f}));
    const QList<FaxModel> back = dao.getFaxes(true, 1, 15);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.front(), f);
}

TEST_F(FaxDaoTest, ReplacingABoxLeavesTheOtherAlone)
{
    dao.insertFaxes(true, faxes(4));
    dao.insertFaxes(false, faxes(2, 50));
    // An insert replaces the whole box, so an empty list empties it and is not skipped as nothing
    // to do.
    ASSERT_TRUE(dao.insertFaxes(true, {}));
    EXPECT_TRUE(dao.getFaxes(true, 1, 15).isEmpty());
    EXPECT_EQ(dao.getFaxes(false, 1, 15).size(), 2);
    dao.insertFaxes(false, faxes(1, 70));
    EXPECT_EQ(ids(dao.getFaxes(false, 1, 15)), QStringList{"fax-70"});
}

TEST_F(FaxDaoTest, FaxesWithoutADateComeLast)
{
    FaxModel undated = fax(9, start);
    undated.faxDate.reset();
    // Handed over with the undated fax first and the later date last, so the order checked below
    // must come from sorting and not from the order of insertion.
    dao.insertFaxes(true, {undated, fax(1, start), fax(2, start.addDays(1))});
    EXPECT_EQ(ids(dao.getFaxes(true, 1, 15)), (QStringList{"fax-2", "fax-1", "fax-9"}));
}

TEST_F(FaxDaoTest, AtMostFiftyFaxLinesInStoredOrder)
{
    QList<FaxConfiguration> lines;
    // Ten more than fit: l0 to l49 come back and l50 to l59 do not, so the last one read is number
    // 49.
    for (int i = 0; i < 60; ++i)
        lines << FaxConfiguration{QStringLiteral("l%1").arg(i), QStringLiteral("Line %1").arg(i), std::nullopt,
                                  std::nullopt, QStringLiteral("+1305555%1").arg(1000 + i)};
    ASSERT_TRUE(dao.insertFaxConfigurations(lines));
    const QList<FaxConfiguration> back = dao.getFaxConfigurations(1, 50);
    ASSERT_EQ(back.size(), 50);
    EXPECT_EQ(back.front(), lines.front());
    EXPECT_EQ(back.back(), lines.at(49));
    // Lines are replaced as a whole too, like the boxes.
    ASSERT_TRUE(dao.insertFaxConfigurations({}));
    EXPECT_TRUE(dao.getFaxConfigurations(1, 50).isEmpty());
}

TEST_F(FaxDaoTest, ClearAllEmptiesBothBoxesAndTheLines)
{
    dao.insertFaxes(true, faxes(3));
    dao.insertFaxes(false, faxes(3, 10));
    // All three stores are filled first, so the emptiness checked below is the work of clearAll().
    dao.insertFaxConfigurations({FaxConfiguration{QStringLiteral("l"), QStringLiteral("L"), {}, {}, QStringLiteral("+1")}});
    dao.clearAll();
    EXPECT_TRUE(dao.getFaxes(true, 1, 15).isEmpty());
    EXPECT_TRUE(dao.getFaxes(false, 1, 15).isEmpty());
    EXPECT_TRUE(dao.getFaxConfigurations(1, 50).isEmpty());
}

} // namespace
