/*
 * Formats durations and dates and finds the starts of report periods. The period methods share one
 * path: localDate() reduces a moment to its local day, the arithmetic is done on that QDate, and
 * startOfLocalDay() turns the day back into a moment. Both duration formats use hoursAndMinutes()
 * from one hour on, so they round alike.
 */
#include "utils/calendar.h"

#include <QLocale>

namespace {
QString twoDigits(qint64 n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}
}  // namespace

void Calendar::hoursAndMinutes(qint64 seconds, qint64& hours, qint64& minutes)
{
    hours = seconds / 3600;
    // Adding 30 before the division rounds half up. For 7185 seconds, hours is 1 and (3585 + 30) /
    // 60 is 60, which the carry turns into 2 hours 0 minutes.
    minutes = ((seconds % 3600) + 30) / 60;
    if (minutes == 60) {
        ++hours;
        minutes = 0;
    }
}

QString Calendar::secondsToDurationString(qint64 s)
{
    if (s < 60) return QString::number(s) + QStringLiteral("s");
    // Seconds are exact up to 59m 59s; beyond that they only affect the rounding, so 3690 gives 1h
    // 2m.
    if (s <= 3599) return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
    qint64 h = 0, m = 0;
    hoursAndMinutes(s, h, m);
    return QStringLiteral("%1h %2m").arg(h).arg(m);
}

QString Calendar::secondsToDurationStringPlayFormat(qint64 s)
{
    // A negative duration shows as 00:00; the clamp also keeps twoDigits() from putting a zero
    // before a minus sign.
    if (s <= 59) return QStringLiteral("00:") + twoDigits(s < 0 ? 0 : s);
    if (s <= 3599) return twoDigits(s / 60) + QStringLiteral(":") + twoDigits(s % 60);
    qint64 h = 0, m = 0;
    hoursAndMinutes(s, h, m);
    return QStringLiteral("0") + QString::number(h) + QStringLiteral(":") + twoDigits(m);
}

QString Calendar::showInFormat(const QString& pattern, const QDateTime& date)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, pattern);
}

int Calendar::compare(const QDateTime& a, const QDateTime& b)
{
    // Both moments are converted to local time first, so values in different time zones are
    // compared on one calendar.
    const QDate da = a.toLocalTime().date();
    const QDate db = b.toLocalTime().date();
    if (da == db) return 0;
    return da > db ? 1 : -1;
}

QDate Calendar::localDate(const QDateTime& now)
{
    // An invalid date, which is what the default argument yields, stands for today.
    return now.isValid() ? now.toLocalTime().date() : QDate::currentDate();
}

QDateTime Calendar::startOfLocalDay(const QDate& date)
{
    return date.startOfDay(Qt::LocalTime);
}

QDateTime Calendar::currentDateWithoutTime(const QDateTime& now)
{
    return startOfLocalDay(localDate(now));
}

QDateTime Calendar::getYesterday(const QDateTime& now)
{
    return startOfLocalDay(localDate(now).addDays(-1));
}

QDateTime Calendar::getBeginDateOfLastSevenDays(const QDateTime& now)
{
    // Counts back from today, which is not itself one of the seven: any time on 10 March gives the
    // start of 3 March.
    return startOfLocalDay(localDate(now).addDays(-7));
}

QDateTime Calendar::getBeginLast30Days(const QDateTime& now)
{
    return startOfLocalDay(localDate(now).addDays(-30));
}

QDateTime Calendar::getBeginOfCurrentMonth(const QDateTime& now)
{
    const QDate today = localDate(now);
    return startOfLocalDay(QDate(today.year(), today.month(), 1));
}

QDateTime Calendar::getBeginOfYear(const QDateTime& now)
{
    return startOfLocalDay(QDate(localDate(now).year(), 1, 1));
}

QString Calendar::formatToYYYYMMDDHHMMSS(const QDateTime& date)
{
    const QDateTime d = date.toLocalTime();
    // Assembled from plain numbers, so the system locale cannot change the digits or separators.
    return QString::number(d.date().year()) + QLatin1Char('-') + twoDigits(d.date().month()) + QLatin1Char('-')
         + twoDigits(d.date().day()) + QLatin1Char(' ') + twoDigits(d.time().hour()) + QLatin1Char(':')
         + twoDigits(d.time().minute()) + QLatin1Char(':') + twoDigits(d.time().second());
}
