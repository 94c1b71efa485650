// Local times made by LocalClock against QDateTime's own conversion, in zones
// with daylight saving, a 45-minute offset and a 30-minute daylight shift.
// Every test sets TZ for this process and puts the old value back.

#include "data/api/call_api_impl.h"
#include "data/converters/call_converter.h"
#include "data/converters/call_page_reader.h"
#include "data/converters/json_fields.h"
#include "data/converters/json_text_values.h"
#include "utils/local_clock.h"

#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets TZ (and the C library's zone) for one test; restores it after.
class ZoneOfProcess {
public:
    // The old value is copied into a std::string before set() runs, because the pointer getenv
    // returns may not survive a later setenv. When TZ was absent, old_ stays empty.
    explicit ZoneOfProcess(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) old_ = old;
        set(zone);
    }
    // An absent TZ is put back as absent: nullptr makes set() remove the variable, since an empty
    // TZ does not mean the same to the C library as none.
    ~ZoneOfProcess() { set(old_ ? old_->c_str() : nullptr); }
    // A copy would restore TZ a second time, at the end of its own life.
    ZoneOfProcess(const ZoneOfProcess&) = delete;
    ZoneOfProcess& operator=(const ZoneOfProcess&) = delete;

    // Static, so that a test can switch zones halfway without touching old_; the object alive at
    // that point still restores the value from before the test.
    static void set(const char* zone)
    {
        if (zone) setenv("TZ", zone, 1);
        else unsetenv("TZ");
        // Changing the environment alone is not enough: localtime_r need not look at TZ again
        // until tzset has run.
        tzset();
    }

private:
    std::optional<std::string> old_;
};

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

struct ZoneInstant {
    const char* zone;
    const char* what;
    QDateTime instant;  // UTC or a fixed offset, as the service writes it
};

// GoogleTest finds this operator by the argument's namespace and prints the zone and description
// of a failing row instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const ZoneInstant& c)
{
    return out << c.zone << ", " << c.what;
}

// Instants a second before, at and after each clock change, and ones where
// the clock's own range ends (before 1970 and from 2038 QDateTime converts).
const ZoneInstant kInstants[] = {
    {"Europe/Madrid", "before the spring change", utc(2024, 3, 31, 0, 59, 59, 999)},
    {"Europe/Madrid", "at the spring change", utc(2024, 3, 31, 1, 0, 0)},
    {"Europe/Madrid", "after the spring change", utc(2024, 3, 31, 1, 0, 1)},
    {"Europe/Madrid", "first of the repeated hour", utc(2024, 10, 27, 0, 30, 0)},
    {"Europe/Madrid", "before the autumn change", utc(2024, 10, 27, 0, 59, 59, 999)},
    {"Europe/Madrid", "at the autumn change", utc(2024, 10, 27, 1, 0, 0)},
    {"Europe/Madrid", "second of the repeated hour", utc(2024, 10, 27, 1, 30, 0)},
    {"Europe/Madrid", "winter, fraction", utc(2024, 1, 15, 23, 30, 5, 125)},
    {"Europe/Madrid", "summer, day changes", utc(2024, 7, 1, 22, 30, 0)},
    {"Europe/Madrid", "written with an offset",
     QDateTime(QDate(2024, 10, 27), QTime(3, 30), Qt::OffsetFromUTC, 2 * 3600)},
    {"Europe/Madrid", "the epoch", utc(1970, 1, 1, 0, 0, 0)},
    {"Europe/Madrid", "just before the epoch", utc(1969, 12, 31, 23, 59, 59, 500)},
    {"Europe/Madrid", "summer before 1970", utc(1960, 7, 1, 12, 0, 0)},
    {"Europe/Madrid", "last second of the range", utc(2038, 1, 19, 3, 14, 7, 999)},
    {"Europe/Madrid", "end of the range", utc(2038, 1, 19, 3, 14, 8)},
    {"Europe/Madrid", "summer after 2038", utc(2040, 7, 1, 12, 0, 0)},
    {"America/New_York", "before the spring change", utc(2024, 3, 10, 6, 59, 59)},
    {"America/New_York", "at the spring change", utc(2024, 3, 10, 7, 0, 0)},
    {"America/New_York", "before the autumn change", utc(2024, 11, 3, 5, 59, 59)},
    {"America/New_York", "at the autumn change", utc(2024, 11, 3, 6, 0, 0)},
    {"America/New_York", "second of the repeated hour", utc(2024, 11, 3, 6, 30, 0)},
    {"America/New_York", "day before in local time", utc(2024, 5, 2, 2, 0, 0)},
    {"America/New_York", "written with another offset",
     QDateTime(QDate(2024, 3, 10), QTime(9, 0), Qt::OffsetFromUTC, 3600)},
    {"America/New_York", "year before in local time", utc(2024, 1, 1, 3, 0, 0)},
    {"Asia/Kathmandu", "before +05:45", utc(1985, 12, 31, 18, 29, 59)},
    {"Asia/Kathmandu", "at +05:45", utc(1985, 12, 31, 18, 30, 0)},
    {"Asia/Kathmandu", "today", utc(2024, 5, 2, 18, 20, 0)},
    {"Australia/Lord_Howe", "before the half-hour change", utc(2024, 4, 6, 14, 59, 59)},
    {"Australia/Lord_Howe", "at the half-hour change", utc(2024, 4, 6, 15, 0, 0)},
    {"UTC", "summer", utc(2024, 7, 1, 12, 0, 0)},
};

class LocalClockInZone : public ::testing::TestWithParam<ZoneInstant> {};

TEST_P(LocalClockInZone, ShowsWhatToLocalTimeShows)
{
    // The zone is set before the expected value and the clock are made, as both depend on the
    // process's zone at that moment.
    const ZoneOfProcess zone(GetParam().zone);
    const QDateTime expected = GetParam().instant.toLocalTime();
    const QDateTime local = LocalClock().toLocal(GetParam().instant);

    // QDateTime's == compares instants, so it would pass even with a wrong offset. The checks of
    // date, time and offset below catch that: 00:30 and 01:30 UTC on 27 October 2024 both show
    // 02:30 in Madrid, and just the offsets, 7200 and 3600, differ.
    EXPECT_EQ(local, expected);
    EXPECT_EQ(local.toMSecsSinceEpoch(), GetParam().instant.toMSecsSinceEpoch());
    EXPECT_EQ(local.date(), expected.date());
    EXPECT_EQ(local.time(), expected.time());
    EXPECT_EQ(local.offsetFromUtc(), expected.offsetFromUtc());
    // The text covers milliseconds and the weekday too. For example, 22:30 UTC on Monday 1 July is
    // 00:30 on Tuesday 2 July in Madrid.
    EXPECT_EQ(local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ddd")),
              expected.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ddd")));
    // Converting onwards must start from the right instant, however the clock's value stores its
    // offset.
    EXPECT_EQ(local.toTimeZone(QTimeZone::systemTimeZone()), expected.toTimeZone(QTimeZone::systemTimeZone()));
    EXPECT_TRUE(LocalClock().showsLocalTime(local));
    // The cache text of the value is the text of toLocalTime's value.
    EXPECT_EQ(JsonTextValues::wallClockIsoText(local), JsonTextValues::isoText(expected));
}

INSTANTIATE_TEST_SUITE_P(Table, LocalClockInZone, ::testing::ValuesIn(kInstants));

// A call read from the service's JSON, written to the cache and read back, in
// the old conversion's terms: the same instants shown at the same local times,
// and the same cache text as the local date-times it used to hold.
TEST_P(LocalClockInZone, ACallOfTheServiceIsCachedAsBefore)
{
    const ZoneOfProcess zone(GetParam().zone);
    const QDateTime instant = GetParam().instant;
    // The end lies an hour after the start, so in some rows a clock change falls between them:
    // from 00:30 to 01:30 UTC on 27 October, Madrid shows 02:30 for both stamps, first at +02:00
    // and then at +01:00.
    QJsonObject item{{"xmlCdrUuid", "c1"}, {"missedCall", false}, {"disa", false},
                     {"startStamp", JsonTextValues::isoText(instant)},
                     {"endStamp", JsonTextValues::isoText(instant.addSecs(3600))}};

    const Call call = CallConverter::callFromJson(item, LocalClock());
    // Both stamps are dereferenced below, so the test has to stop here if either was not read.
    ASSERT_TRUE(call.startStamp && call.endStamp);
    EXPECT_EQ(*call.startStamp, instant.toLocalTime());
    EXPECT_EQ(call.startStamp->time(), instant.toLocalTime().time());
    EXPECT_EQ(call.endStamp->date(), instant.addSecs(3600).toLocalTime().date());

    // The same call with its stamps replaced by plain toLocalTime values. Whichever kind of
    // QDateTime a Call holds, its text must come out the same.
    Call before = call;
    before.startStamp = instant.toLocalTime();
    before.endStamp = instant.addSecs(3600).toLocalTime();
    const QString text = CallConverter::callToJsonText(call, LocalClock());
    EXPECT_EQ(text, CallConverter::callToJsonText(before, LocalClock()));
    // The text written directly must equal the one that goes through a JSON object, character for
    // character.
    EXPECT_EQ(text, JsonFields::toText(CallConverter::callToJson(call)));

    // Date and time are compared after the round trip, not the instant: a text without a zone
    // cannot tell the second 02:30 of 27 October from the first.
    const Call back = CallConverter::callFromJson(JsonFields::parseObject(text, QStringLiteral("row")));
    EXPECT_EQ(back.startStamp->date(), call.startStamp->date());
    EXPECT_EQ(back.startStamp->time(), call.startStamp->time());
}

// 12:00 UTC on 1 July is 14:00 in Madrid (+02:00) and 08:00 in New York (-04:00). A zone
// remembered from the first clock would make the second one show 14:00 again.
TEST(LocalClock, AClockMadeAfterTheZoneChangedUsesTheNewZone)
{
    const ZoneOfProcess madrid("Europe/Madrid");
    const QDateTime instant = utc(2024, 7, 1, 12, 0, 0);
    const LocalClock inMadrid;
    EXPECT_EQ(inMadrid.toLocal(instant).time(), QTime(14, 0));

    // The guard above stays in charge of restoring TZ; this changes the current zone without a
    // second guard.
    ZoneOfProcess::set("America/New_York");
    const QDateTime local = LocalClock().toLocal(instant);
    EXPECT_EQ(local.time(), QTime(8, 0));
    EXPECT_EQ(local.offsetFromUtc(), -4 * 3600);
    EXPECT_EQ(local, instant.toLocalTime());
}

struct ShownCase {
    const char* what;
    QDateTime date;
    bool local;  // shows the local time of Europe/Madrid
};

class LocalClockShows : public ::testing::TestWithParam<ShownCase> {};

// What counts is whether the offset a value carries is the one Madrid has at that instant, not
// whether the instant itself is right.
TEST_P(LocalClockShows, OnlyValuesWithTheZonesOffsetAtTheirInstant)
{
    const ZoneOfProcess zone("Europe/Madrid");
    EXPECT_EQ(LocalClock().showsLocalTime(GetParam().date), GetParam().local) << GetParam().what;
}

// 13:00 at +01:00 and 14:00 at +02:00 on 1 July are both 12:00 UTC, but Madrid's clocks show
// 14:00, so the first row of the two is false. Likewise 03:00 at +02:00 and 02:00 at +01:00 on 27
// October are both 01:00 UTC, the moment of the change, when the winter offset already holds.
// Fixed offsets outside the range from 1970 to 2038 are refused even where they could be right,
// and so is a value tied to a named time zone, though it shows the same time.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalClockShows,
    ::testing::Values(
        ShownCase{"a local time", QDateTime(QDate(2024, 7, 1), QTime(14, 0)), true},
        ShownCase{"summer offset in summer", QDateTime(QDate(2024, 7, 1), QTime(14, 0), Qt::OffsetFromUTC, 7200), true},
        ShownCase{"winter offset in summer", QDateTime(QDate(2024, 7, 1), QTime(13, 0), Qt::OffsetFromUTC, 3600), false},
        ShownCase{"summer offset at the autumn change",
                  QDateTime(QDate(2024, 10, 27), QTime(3, 0), Qt::OffsetFromUTC, 7200), false},
        ShownCase{"winter offset at the autumn change",
                  QDateTime(QDate(2024, 10, 27), QTime(2, 0), Qt::OffsetFromUTC, 3600), true},
        ShownCase{"UTC", utc(2024, 7, 1, 12, 0, 0), false},
        ShownCase{"an offset before 1970", QDateTime(QDate(1960, 1, 1), QTime(1, 0), Qt::OffsetFromUTC, 3600), false},
        ShownCase{"an offset after 2038", QDateTime(QDate(2040, 1, 1), QTime(1, 0), Qt::OffsetFromUTC, 3600), false},
        ShownCase{"invalid", QDateTime(), false},
        ShownCase{"a time zone", QDateTime(QDate(2024, 7, 1), QTime(14, 0), QTimeZone("Europe/Madrid")), false}));

// A value that is already local comes back unchanged, an invalid one stays invalid, and one
// outside the clock's range becomes a Qt::LocalTime value.
TEST(LocalClock, ValuesItCannotConvertAreToLocalTimes)
{
    const ZoneOfProcess zone("Europe/Madrid");
    const QDateTime local(QDate(2024, 7, 1), QTime(14, 0));
    EXPECT_EQ(LocalClock().toLocal(local).timeSpec(), Qt::LocalTime);
    EXPECT_EQ(LocalClock().toLocal(local), local);
    EXPECT_FALSE(LocalClock().toLocal(QDateTime()).isValid());
    const QDateTime old = utc(1960, 7, 1, 12, 0, 0);
    EXPECT_EQ(LocalClock().toLocal(old).timeSpec(), Qt::LocalTime);
    // The argument is in milliseconds since the epoch, so -1 is the last instant before the range
    // and has no offset. The result is in seconds: 7200 is +02:00.
    EXPECT_EQ(LocalClock().offsetAt(-1), std::nullopt);
    EXPECT_EQ(LocalClock().offsetAt(utc(2024, 7, 1, 12, 0, 0).toMSecsSinceEpoch()), 7200);
}

// A zone-less text of the hour a clock change repeats, read after the C
// library converted a summer or a winter time (which sways its choice
// between the two instants): always the first time the clock shows it.
struct WallCase {
    const char* zone;
    // Must start with a ten-character ISO date, which the test cuts off to build the days around
    // it.
    const char* text;
    QDateTime instant;  // empty: refused
};

std::ostream& operator<<(std::ostream& out, const WallCase& c)
{
    return out << c.zone << ", " << c.text;
}

class WallTimeInZone : public ::testing::TestWithParam<WallCase> {};

// Each text is parsed four times, each time after converting another local time near it. The
// result must not depend on which of them came last.
TEST_P(WallTimeInZone, ReadsAsOneInstantWhateverWasConvertedBefore)
{
    const ZoneOfProcess zone(GetParam().zone);
    const QString text = QString::fromUtf8(GetParam().text);
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    // One day and five months to either side give both offsets. Around 27 October in Madrid, the
    // 26th and 27 May are summer time, while the 28th and 27 March are winter time. The two calls
    // whose results are dropped are made for their effect on the C library's state.
    for (const QDateTime& before : {QDateTime(day.addDays(-1), QTime(1, 30)), QDateTime(day.addDays(1), QTime(1, 30)),
                                    QDateTime(day.addMonths(-5), QTime(1, 30)), QDateTime(day.addMonths(5), QTime(1, 30))}) {
        SCOPED_TRACE(before.toString(Qt::ISODate).toStdString());
        (void)before.toMSecsSinceEpoch();
        (void)before.offsetFromUtc();
        const std::optional<QDateTime> date = JsonTextValues::parseIsoDateTime(text);
        // A time the clocks skip has no instant. The parser must return nothing, and there is no
        // value for the checks below.
        if (!GetParam().instant.isValid()) {
            EXPECT_FALSE(date);
            continue;
        }
        ASSERT_TRUE(date);
        EXPECT_EQ(date->toMSecsSinceEpoch(), GetParam().instant.toMSecsSinceEpoch());
        EXPECT_EQ(date->offsetFromUtc(), GetParam().instant.offsetFromUtc());
        EXPECT_EQ(date->date(), GetParam().instant.date());
        EXPECT_EQ(date->time(), GetParam().instant.time());
        // Passing the parsed value through the clock must not move it to the other instant of the
        // repeated hour or swap its offset.
        const QDateTime local = LocalClock().toLocal(*date);
        EXPECT_EQ(local.toMSecsSinceEpoch(), GetParam().instant.toMSecsSinceEpoch());
        EXPECT_EQ(local.offsetFromUtc(), GetParam().instant.offsetFromUtc());
    }
}

// Takes whole hours, so Lord Howe's winter offset of +10:30 cannot be written with it; the row for
// that zone needs +11.
QDateTime at(int y, int mo, int d, int h, int mi, int offsetHours)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::OffsetFromUTC, offsetHours * 3600);
}

// New York goes from 02:00 back to 01:00 on 3 November, so 01:00 and 01:30 occur twice and are
// expected at -04:00, the earlier instant. 00:59 and 02:00 occur once, at -04:00 and -05:00. On 10
// March the clocks jump from 02:00 to 03:00, so 02:30 is refused. Lord Howe repeats just half an
// hour, 01:30 to 02:00, which 01:45 falls into. A space instead of the T and missing seconds are
// accepted too.
INSTANTIATE_TEST_SUITE_P(
    Table, WallTimeInZone,
    ::testing::Values(WallCase{"America/New_York", "2024-11-03T01:30:00", at(2024, 11, 3, 1, 30, -4)},
                      WallCase{"America/New_York", "2024-11-03 01:00:00", at(2024, 11, 3, 1, 0, -4)},
                      WallCase{"America/New_York", "2024-11-03T01:30", at(2024, 11, 3, 1, 30, -4)},
                      WallCase{"America/New_York", "2024-11-03T02:00:00", at(2024, 11, 3, 2, 0, -5)},
                      WallCase{"America/New_York", "2024-11-03T00:59:00", at(2024, 11, 3, 0, 59, -4)},
                      WallCase{"America/New_York", "2024-03-10T02:30:00", QDateTime()},
                      WallCase{"America/New_York", "2024-03-10T03:30:00", at(2024, 3, 10, 3, 30, -4)},
                      WallCase{"Europe/Madrid", "2024-10-27T02:30:00", at(2024, 10, 27, 2, 30, 2)},
                      WallCase{"Europe/Madrid", "2024-10-27T03:00:00", at(2024, 10, 27, 3, 0, 1)},
                      WallCase{"Australia/Lord_Howe", "2024-04-07T01:45:00", at(2024, 4, 7, 1, 45, 11)},
                      WallCase{"UTC", "2024-11-03T01:30:00", at(2024, 11, 3, 1, 30, 0)}));

// The direct page reader and the QJsonDocument one give the same instant for
// a repeated hour, whatever the calls before it were.
TEST(WallTimeInZone, BothCallPageReadersGiveTheFirstOfARepeatedHour)
{
    const ZoneOfProcess zone("America/New_York");
    auto call = [](const char* start) {
        return QStringLiteral(R"({"xmlCdrUuid":"c","startStamp":"%1","callerIdNumber":"1","missedCall":false,)"
                              R"("disa":false})")
            .arg(QLatin1String(start));
    };
    // The order matters: the repeated 01:30 is read once after a summer time (March, -04:00) and
    // once after a winter time (December, -05:00).
    const QString body = QStringLiteral(R"({"items":[%1,%2,%3,%4]})")
                             .arg(call("2024-03-10T03:30:00"), call("2024-11-03 01:30:00"), call("2024-12-01T01:30:00"),
                                  call("2024-11-03 01:30:00"));
    // The outer optional is for the page as a whole, the inner ones for its single calls.
    const std::optional<QList<std::optional<Call>>> direct = CallPageReader::read(body.toUtf8(), LocalClock());
    ASSERT_TRUE(direct);
    const QList<std::optional<Call>> document = CallApiImpl::readCallPageThroughDocument(body);
    for (const QList<std::optional<Call>>* calls : {&*direct, &document}) {
        ASSERT_EQ(calls->size(), 4);
        // Positions 1 and 3 hold the repeated hour. Both must be 01:30 at -04:00, which is 05:30
        // UTC, and not 06:30 UTC.
        for (const int i : {1, 3}) {
            SCOPED_TRACE(i);
            const QDateTime& start = *(*calls)[i]->startStamp;
            EXPECT_EQ(start.toMSecsSinceEpoch(), at(2024, 11, 3, 1, 30, -4).toMSecsSinceEpoch());
            EXPECT_EQ(start.offsetFromUtc(), -4 * 3600);
        }
    }
}

} // namespace
