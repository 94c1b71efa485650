// The six report periods at fixed clocks in a zone with daylight saving
// (America/New_York: 8 March 2026 loses the hour 02:00-03:00, 1 November
// 2026 repeats the hour 01:00-02:00): every start is local midnight of a
// calendar day, on the change days and the days after them too.
#include "report_security_fakes.h"

#include "ui/settings/call_report/call_report_period.h"
#include "utils/calendar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PeriodCase {
    const char* what;
    QDateTime now;
    // Start dates of the six ranges, in index order.
    QDate starts[CallReportPeriod::kRangeCount];
};

std::string text(const QDateTime& d)
{
    return d.toString(Qt::ISODate).toStdString();
}

}  // namespace

TEST(CallReportPeriodTest, RangesStartAtLocalMidnightAcrossDaylightSavingChanges)
{
    const ReportZone zone("America/New_York");
    const std::vector<PeriodCase> cases{
        {"the day summer time starts", localAt(2026, 3, 8, 15, 30),
         {QDate(2026, 3, 8), QDate(2026, 3, 7), QDate(2026, 3, 1), QDate(2026, 3, 1), QDate(2026, 2, 6),
          QDate(2026, 1, 1)}},
        {"the day after it started", localAt(2026, 3, 9, 0, 30),
         {QDate(2026, 3, 9), QDate(2026, 3, 8), QDate(2026, 3, 2), QDate(2026, 3, 1), QDate(2026, 2, 7),
          QDate(2026, 1, 1)}},
        {"a week after it started", localAt(2026, 3, 12, 9, 0),
         {QDate(2026, 3, 12), QDate(2026, 3, 11), QDate(2026, 3, 5), QDate(2026, 3, 1), QDate(2026, 2, 10),
          QDate(2026, 1, 1)}},
        {"the day summer time ends", localAt(2026, 11, 1, 23, 59, 59),
         {QDate(2026, 11, 1), QDate(2026, 10, 31), QDate(2026, 10, 25), QDate(2026, 11, 1), QDate(2026, 10, 2),
          QDate(2026, 1, 1)}},
        {"the day after it ended", localAt(2026, 11, 2, 10, 0),
         {QDate(2026, 11, 2), QDate(2026, 11, 1), QDate(2026, 10, 26), QDate(2026, 11, 1), QDate(2026, 10, 3),
          QDate(2026, 1, 1)}},
        {"New Year's Day", localAt(2027, 1, 1, 8, 0),
         {QDate(2027, 1, 1), QDate(2026, 12, 31), QDate(2026, 12, 25), QDate(2027, 1, 1), QDate(2026, 12, 2),
          QDate(2027, 1, 1)}},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (int index = 0; index < CallReportPeriod::kRangeCount; ++index) {
            SCOPED_TRACE(index);
            const CallReportPeriod period = CallReportPeriod::of(index, c.now);
            EXPECT_EQ(period.start, localAt(c.starts[index].year(), c.starts[index].month(), c.starts[index].day()))
                << text(period.start);
            EXPECT_EQ(period.start.toLocalTime().time(), QTime(0, 0)) << text(period.start);
            // Yesterday ends at the last second of its own day, the others now.
            const QDateTime end = index == 1 ? localAt(c.starts[1].year(), c.starts[1].month(), c.starts[1].day(),
                                                       23, 59, 59)
                                             : c.now;
            EXPECT_EQ(period.end, end) << text(period.end);
        }
    }
}

// A day of 23 and one of 25 hours: Yesterday covers all of it.
TEST(CallReportPeriodTest, YesterdayIsTheWholeDayBeforeWhateverItsLength)
{
    const ReportZone zone("America/New_York");
    const CallReportPeriod short_ = CallReportPeriod::of(1, localAt(2026, 3, 9, 12));
    EXPECT_EQ(short_.start.secsTo(short_.end), 23 * 3600 - 1);
    const CallReportPeriod long_ = CallReportPeriod::of(1, localAt(2026, 11, 2, 12));
    EXPECT_EQ(long_.start.secsTo(long_.end), 25 * 3600 - 1);
}

// A time given in another zone counts by its local day here.
TEST(CallReportPeriodTest, NowIsReadAsLocalTime)
{
    const ReportZone zone("America/New_York");
    // 02:30 UTC on 9 March is 22:30 on 8 March in New York.
    const QDateTime utc(QDate(2026, 3, 9), QTime(2, 30), Qt::UTC);
    EXPECT_EQ(CallReportPeriod::of(0, utc).start, localAt(2026, 3, 8));
    EXPECT_EQ(CallReportPeriod::of(1, utc).start, localAt(2026, 3, 7));
}

TEST(CallReportPeriodTest, AnIndexOutsideTheSixRangesIsToday)
{
    const ReportZone zone("Europe/Madrid");
    const QDateTime now = localAt(2026, 3, 29, 12);
    for (int index : {-1, 6, 42}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(CallReportPeriod::of(index, now), CallReportPeriod::of(0, now));
    }
    EXPECT_EQ(CallReportPeriod::of(0, now).start, localAt(2026, 3, 29));
}
