#pragma once

#include <QDateTime>

// The start and end of one of the call report's six ranges, in local time.
// Every start is local midnight of a calendar day counted from the day of
// `now`, so a range keeps whole days across a daylight saving change.
struct CallReportPeriod {
    // Today, Yesterday, Last 7 days, This month, Last 30 days, Year to date.
    static constexpr int kRangeCount = 6;

    QDateTime start;
    QDateTime end;

    // The period of `rangeIndex` as seen at `now`; an index outside the six
    // ranges gives Today's. Yesterday ends at 23:59:59 of its own day, the
    // others at `now`.
    static CallReportPeriod of(int rangeIndex, const QDateTime& now);

    bool operator==(const CallReportPeriod&) const = default;
};
