#pragma once

#include <QDateTime>
#include <QString>

// Fixed date and duration texts and the starts of the report periods, all in
// local time.
class Calendar {
public:
    // 45s, 1m 5s, 1h 1m.
    static QString secondsToDurationString(qint64 seconds);
    // 00:59, 59:59, and from one hour on 0<hours>:<minutes> (01:05).
    static QString secondsToDurationStringPlayFormat(qint64 seconds);
    // The date in the given pattern, always with English month names.
    static QString showInFormat(const QString& pattern, const QDateTime& date);
    // 0 on the same calendar day, 1 when a's day is later, -1 when earlier.
    static int compare(const QDateTime& a, const QDateTime& b);
    // The starts of the report periods, each at local midnight of a
    // calendar day counted from `now`'s local date (a day across a daylight
    // saving change is 23 or 25 hours long, so days are counted, not hours).
    // Without `now`: the current local time.
    static QDateTime currentDateWithoutTime(const QDateTime& now = QDateTime());
    static QDateTime getYesterday(const QDateTime& now = QDateTime());
    static QDateTime getBeginDateOfLastSevenDays(const QDateTime& now = QDateTime());
    static QDateTime getBeginLast30Days(const QDateTime& now = QDateTime());
    static QDateTime getBeginOfCurrentMonth(const QDateTime& now = QDateTime());
    static QDateTime getBeginOfYear(const QDateTime& now = QDateTime());
    // Local midnight at the start of `date` (the first valid local time of
    // that day where a daylight saving change skips midnight).
    static QDateTime startOfLocalDay(const QDate& date);
    // yyyy-MM-dd HH:mm:ss with a plain decimal year.
    static QString formatToYYYYMMDDHHMMSS(const QDateTime& date);

private:
    static QDate localDate(const QDateTime& now);
    // Whole hours and the remaining minutes rounded half up; 60 minutes carry
    // into the hours.
    static void hoursAndMinutes(qint64 seconds, qint64& hours, qint64& minutes);
};
