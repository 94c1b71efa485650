/*
 * Maps a range index to a start and end in local time; an index without a case of its own, 0
 * included, gives today so far.
 */
#include "ui/settings/call_report/call_report_period.h"

#include "utils/calendar.h"

CallReportPeriod CallReportPeriod::of(int rangeIndex, const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    switch (rangeIndex) {
    case 1: {
        const QDateTime start = Calendar::getYesterday(local);
        // The only range that does not end at the current moment: it stops at the last second of
        // its start day.
        return {start, QDateTime(start.date(), QTime(23, 59, 59), Qt::LocalTime)};
    }
    case 2:
        return {Calendar::getBeginDateOfLastSevenDays(local), local};
    case 3:
        return {Calendar::getBeginOfCurrentMonth(local), local};
    case 4:
        return {Calendar::getBeginLast30Days(local), local};
    case 5:
        return {Calendar::getBeginOfYear(local), local};
    default:
        return {Calendar::currentDateWithoutTime(local), local};
    }
}
