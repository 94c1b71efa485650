#include "data/converters/json_text_values.h"

#include <gtest/gtest.h>

namespace {

using V = JsonTextValues;

struct DateCase {
    const char* text;
    std::optional<QDateTime> expected;  // compared as instants
};

class IsoDateTimes : public ::testing::TestWithParam<DateCase> {};

TEST_P(IsoDateTimes, ParseOrRefuse)
{
    const std::optional<QDateTime> parsed = V::parseIsoDateTime(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(parsed.has_value(), GetParam().expected.has_value()) << GetParam().text;
    if (parsed && GetParam().expected) {
        EXPECT_EQ(*parsed, *GetParam().expected) << GetParam().text;
    }
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

INSTANTIATE_TEST_SUITE_P(
    Table, IsoDateTimes,
    ::testing::Values(DateCase{"2024-03-05T14:30:00Z", utc(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-05T14:30:00+00:00", utc(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-05T09:30:00-05:00", utc(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-05T16:30:00+0200", utc(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-05T15:30:00+01", utc(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-05T14:30:00.123456Z", utc(2024, 3, 5, 14, 30, 0, 123)},
                      DateCase{"2024-03-05T14:30:00,5z", utc(2024, 3, 5, 14, 30, 0, 500)},
                      DateCase{"2024-03-05 14:30:00", local(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-05T14:30", local(2024, 3, 5, 14, 30)},
                      DateCase{"20240305T143000", local(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-05", local(2024, 3, 5)},
                      DateCase{"2024-02-29T00:00:00Z", utc(2024, 2, 29)},
                      DateCase{"2023-02-29T00:00:00Z", std::nullopt}, DateCase{"2024-13-01", std::nullopt},
                      DateCase{"2024-03-05T25:00:00Z", std::nullopt}, DateCase{"2024-03-05T14:60:00Z", std::nullopt},
                      DateCase{"2024-03-05T14:30:00+24:00", std::nullopt}, DateCase{"", std::nullopt},
                      DateCase{"yesterday", std::nullopt}, DateCase{"2024-03-05T", std::nullopt},
                      DateCase{" 2024-03-05", std::nullopt}, DateCase{"1709650000", std::nullopt},
                      // The forms the service and the cache write, read by the
                      // short path, and their near misses.
                      DateCase{"2024-03-05T14:30:00.000", local(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-05 14:30:00.250", local(2024, 3, 5, 14, 30, 0, 250)},
                      DateCase{"2024-03-05T15:30:00.5+01:00", utc(2024, 3, 5, 14, 30, 0, 500)},
                      DateCase{"2024-03-05T14:00:00,25-00:30", utc(2024, 3, 5, 14, 30, 0, 250)},
                      DateCase{"2024-03-05 14:30:00Z", utc(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-06T14:29:00+23:59", utc(2024, 3, 5, 14, 30)},
                      DateCase{"2024-03-05T14:30:00.1234567890123z", utc(2024, 3, 5, 14, 30, 0, 123)},
                      DateCase{"2024-03-05T14:30:00.09Z", utc(2024, 3, 5, 14, 30, 0, 90)},
                      DateCase{"+2024-03-05", local(2024, 3, 5)},
                      DateCase{"2024-03-05T14:30:00 +01:00", utc(2024, 3, 5, 13, 30)},
                      DateCase{"2024-03-05T14:30:00+0100", utc(2024, 3, 5, 13, 30)},
                      DateCase{"2024-02-30T00:00:00Z", std::nullopt}, DateCase{"2024-03-05T24:00:00", std::nullopt},
                      DateCase{"2024-03-05T14:30:60Z", std::nullopt}, DateCase{"2024-03-05T14:30:00+05:60", std::nullopt},
                      DateCase{"2024-03-05T14:30:00.", std::nullopt}, DateCase{"2024-03-05T14:30:00Zx", std::nullopt},
                      DateCase{"2024-03-05T14:30:00+01:0", std::nullopt}, DateCase{"2024-3-05", std::nullopt},
                      DateCase{"2024-03-05t14:30:00", std::nullopt}, DateCase{"2024-03-05T14:3a:00", std::nullopt},
                      DateCase{"2024-03-05T14:30:00.5 ", std::nullopt}, DateCase{"2024-03-0\u0665", std::nullopt}));

TEST(IsoText, LocalUtcAndOffsetTimesReadBackTheSame)
{
    const QDateTime l = local(2024, 3, 5, 9, 30, 0, 125);
    EXPECT_EQ(V::isoText(l), QStringLiteral("2024-03-05T09:30:00.125"));
    const QDateTime u = utc(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(V::isoText(u), QStringLiteral("2024-01-02T03:04:05.000Z"));
    const QDateTime o(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -(5 * 3600 + 30 * 60));
    EXPECT_EQ(V::isoText(o), QStringLiteral("2024-01-02T03:04:05.000-05:30"));
    for (const QDateTime& d : {l, u, o}) {
        const auto back = V::parseIsoDateTime(V::isoText(d));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, d);
        EXPECT_EQ(back->timeSpec(), d.timeSpec());
    }
    EXPECT_TRUE(V::isoTextOrNull(std::nullopt).isNull());
}

TEST(NumberTexts, IntegersAndRealsOrNothing)
{
    EXPECT_EQ(V::parseInt(QStringLiteral("42")), 42);
    EXPECT_EQ(V::parseInt(QStringLiteral(" -7 ")), -7);
    EXPECT_EQ(V::parseInt(QStringLiteral("+3")), 3);
    for (const char* bad : {"4.5", "", "1e3", "0x10", "12a", "2147483648", "99999999999999999999", "null"})
        EXPECT_EQ(V::parseInt(QString::fromUtf8(bad)), std::nullopt) << bad;
    EXPECT_EQ(V::parseInteger(QStringLiteral("2147483648")), 2147483648LL);

    EXPECT_EQ(V::parseReal(QStringLiteral("35.5")), 35.5);
    EXPECT_EQ(V::parseReal(QStringLiteral("1e3")), 1000.0);
    EXPECT_EQ(V::parseReal(QStringLiteral(".5")), 0.5);
    EXPECT_EQ(V::parseReal(QStringLiteral("-2")), -2.0);
    for (const char* bad : {"", "abc", "nan", "inf", "1e400", "1,5", "true", "null"})
        EXPECT_EQ(V::parseReal(QString::fromUtf8(bad)), std::nullopt) << bad;

    EXPECT_EQ(V::realText(12), QStringLiteral("12.0"));
    EXPECT_EQ(V::realText(35.5), QStringLiteral("35.5"));
    EXPECT_EQ(V::realText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(V::parseReal(V::realText(1e21)), 1e21);
}

} // namespace
