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
    static QDateTime currentDateWithoutTime();
    static QDateTime getYesterday();
    static QDateTime getBeginDateOfLastSevenDays();
    static QDateTime getBeginLast30Days();
    static QDateTime getBeginOfCurrentMonth();
    static QDateTime getBeginOfYear();
    // yyyy-MM-dd HH:mm:ss with a plain decimal year.
    static QString formatToYYYYMMDDHHMMSS(const QDateTime& date);

private:
    // Whole hours and the remaining minutes rounded half up; 60 minutes carry
    // into the hours.
    static void hoursAndMinutes(qint64 seconds, qint64& hours, qint64& minutes);
};
