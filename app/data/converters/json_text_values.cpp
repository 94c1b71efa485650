/*
 * Reads numbers and ISO date-times out of JSON values and texts, and writes them back as text. The
 * parse functions answer none for what they cannot read; the optional member readers build on them
 * and turn that none into a TypeError, keeping none for a missing or null member. A date-time goes
 * first through a fast reader of the common form and then, if that one does not claim the text,
 * through a general pattern. Both hand a time without zone to localWallTime, so the same wall time
 * gives the same instant on either path.
 */
#include "data/converters/json_text_values.h"

#include "data/converters/json_fields.h"
#include "utils/local_clock.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

// Takes an optional sign and ASCII digits, with blanks around them ignored. The pattern settles
// the form; toLongLong then fails just for size, so "9223372036854775808", one above the 64-bit
// maximum, gives none.
std::optional<qint64> JsonTextValues::parseInteger(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!integer.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// Checks the range before narrowing: "2147483648" gives none instead of a wrapped negative number.
std::optional<int> JsonTextValues::parseInt(const QString& text)
{
    const std::optional<qint64> value = parseInteger(text);
    if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<double> JsonTextValues::parseReal(const QString& text)
{
    // A short run of digits (the service's durations) is read without the
    // pattern; it is exact as a double.
    if (!text.isEmpty() && text.size() <= 15) {
        // At most 15 digits, so the largest value is 999999999999999: far inside qint64 and below
        // 2^53, up to which a double holds each whole number exactly. A sign, point or blank
        // leaves the loop and goes to the pattern.
        qint64 whole = 0;
        bool digitsOnly = true;
        for (const QChar c : text) {
            if (c.unicode() < u'0' || c.unicode() > u'9') {
                digitsOnly = false;
                break;
            }
            whole = whole * 10 + (c.unicode() - u'0');
        }
        if (digitsOnly) return static_cast<double>(whole);
    }
    // Accepts "5.", ".5" and "1e3". It also keeps out words such as "inf" and "nan", which the
    // conversion itself would take as numbers.
    static const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!real.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    // A text of valid form can still be too large for a double, such as "1e999"; it gives none.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> JsonTextValues::realOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // JSON text has no NaN or infinity, but a QJsonValue built in code can hold one.
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    if (value.isString()) return parseReal(value.toString());
    return std::nullopt;
}

// A number and its text follow the same rule: 12 and "12" give 12, 12.5 and "12.5" give none.
// Values of other types give none too.
std::optional<int> JsonTextValues::intOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const std::optional<qint64> n = JsonFields::wholeNumber(value, INT_MIN, INT_MAX);
        if (!n) return std::nullopt;
        return static_cast<int>(*n);
    }
    if (value.isString()) return parseInt(value.toString());
    return std::nullopt;
}

// None stands for a whole number beyond 64 bits. Null and undefined give the text "null", so a
// caller that tells a missing member apart has to test for it first.
std::optional<QString> JsonTextValues::textFormOf(const QJsonValue& value)
{
    try {
        return JsonFields::textForm(value);
    } catch (const TypeError&) {
        return std::nullopt;
    }
}

namespace {

// A wall-clock time of the system zone, or an invalid value for one that a
// clock change skips. In the hour a clock change repeats, QDateTime(day,
// time) leaves the choice of instant to the C library, whose answer depends
// on the conversions made before it (the same text read twice could be an
// hour apart); here it is always the earlier of the two, the first time the
// clock shows it. Outside the clock's range, and for a skipped time,
// QDateTime's own answer is kept.
QDateTime localWallTime(QDate day, QTime time, const LocalClock& clock)
{
    // The wall time counted as if it were UTC; subtracting the right zone offset from it gives the
    // real instant.
    const qint64 wall = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    constexpr qint64 kDay = 86400 * 1000;
    // Zone offsets are shorter than a day, so these two probes lie on either side of the real
    // instant and see the offsets in force before and after a nearby clock change.
    const std::optional<int> before = clock.offsetAt(wall - kDay);
    const std::optional<int> after = clock.offsetAt(wall + kDay);
    if (before && after) {
        // The earlier instant first: the larger offset.
        for (const int offset : {std::max(*before, *after), std::min(*before, *after)}) {
            const qint64 instant = wall - qint64(offset) * 1000;
            // A candidate counts only if the clock really has that offset at that instant. With a
            // change from +2h to +1h, 02:30 is tried with +2h first and gives 00:30 UTC, the
            // earlier one. With a change from +1h to +2h at 01:00 UTC, 02:30 is skipped: 00:30 UTC
            // still has +1h and 01:30 UTC already has +2h, so neither fits.
            if (clock.offsetAt(instant) == offset) return QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
        }
    }
    return QDateTime(day, time);
}

// Reads `count` ASCII digits of `text` from `at`; -1 when one is not a digit.
int digits(const QString& text, qsizetype at, int count)
{
    // The caller has to make sure that `at + count` lies within the text; parseCommonIso compares
    // lengths before each call.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(at + i).unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form the service and the cache write, read without the general
// pattern: "yyyy-MM-dd", optionally followed by "THH:mm:ss" (or a blank for
// the "T"), a fraction of any length, and "Z" or "+hh:mm". `handled` is
// false for every other text, which the general pattern then reads; for the
// texts handled here both give the same answer.
std::optional<QDateTime> parseCommonIso(const QString& text, bool& handled, const LocalClock* clock)
{
    // Each return before this turns true passes the text on to the general pattern, so those
    // returns do not mean that the text is invalid.
    handled = false;
    const qsizetype n = text.size();
    // The length test comes first because the positions after it are read without a check of their
    // own.
    if (n < 10 || text.at(4) != u'-' || text.at(7) != u'-') return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), dayOfMonth = digits(text, 8, 2);
    if (year < 0 || month < 0 || dayOfMonth < 0) return std::nullopt;
    int hour = 0, minute = 0, second = 0, millis = 0;
    qsizetype at = 10;
    enum class Zone { Local, Utc, Offset } zone = Zone::Local;
    int offset = 0;
    if (n > 10) {
        // A time without seconds, such as "T10:30", is too short for this form and is left to the
        // general pattern.
        if (n < 19 || (text.at(10) != u'T' && text.at(10) != u' ') || text.at(13) != u':' || text.at(16) != u':')
            return std::nullopt;
        hour = digits(text, 11, 2);
        minute = digits(text, 14, 2);
        second = digits(text, 17, 2);
        if (hour < 0 || minute < 0 || second < 0) return std::nullopt;
        at = 19;
        if (at < n && (text.at(at) == u'.' || text.at(at) == u',')) {
            const qsizetype first = ++at;
            while (at < n && text.at(at) >= u'0' && text.at(at) <= u'9') ++at;
            // A point with no digit after it; the general pattern refuses it as well.
            if (at == first) return std::nullopt;
            // The first three digits, padded: ".5" is 500 ms, ".123456" 123 ms.
            for (qsizetype i = first; i < first + 3; ++i)
                millis = millis * 10 + (i < at ? text.at(i).unicode() - u'0' : 0);
        }
        if (at < n) {
            const char16_t c = text.at(at).unicode();
            if ((c == u'Z' || c == u'z') && at + 1 == n) {
                zone = Zone::Utc;
            } else if ((c == u'+' || c == u'-') && at + 6 == n && text.at(at + 3) == u':') {
                // The length test above fixes six characters from the sign to the end, so both
                // digit pairs exist. "+0530" and "+05" are left to the general pattern.
                const int hours = digits(text, at + 1, 2), minutes = digits(text, at + 4, 2);
                if (hours < 0 || minutes < 0) return std::nullopt;
                // Set before the range test, so that "+24:00" is refused here for good; the
                // general pattern would refuse it by the same limits.
                handled = true;
                if (hours > 23 || minutes > 59) return std::nullopt;
                zone = Zone::Offset;
                // The sign covers hours and minutes together: "-03:30" gives -(10800 + 1800) =
                // -12600 seconds.
                offset = (hours * 3600 + minutes * 60) * (c == u'-' ? -1 : 1);
            } else {
                return std::nullopt;
            }
        }
    }
    // The form is settled from here on. An impossible date or time, such as 30 February, 24:00:00
    // or second 60, is a final none.
    handled = true;
    const QDate day(year, month, dayOfMonth);
    if (!day.isValid()) return std::nullopt;
    const QTime time(hour, minute, second, millis);
    if (!time.isValid()) return std::nullopt;
    switch (zone) {
    case Zone::Utc: return QDateTime(day, time, Qt::UTC);
    case Zone::Offset: return QDateTime(day, time, Qt::OffsetFromUTC, offset);
    case Zone::Local: break;
    }
    // Without a clock from the caller, a temporary one serves this single conversion.
    const QDateTime local = clock ? localWallTime(day, time, *clock) : localWallTime(day, time, LocalClock());
    if (!local.isValid()) return std::nullopt;  // a time skipped by a clock change
    return local;
}

} // namespace

std::optional<QDateTime> JsonTextValues::parseIsoDateTime(const QString& text)
{
    return parseIsoDateTime(text, nullptr);
}

std::optional<QDateTime> JsonTextValues::parseIsoDateTime(const QString& text, const LocalClock& clock)
{
    return parseIsoDateTime(text, &clock);
}

// Both public overloads end here. A null `clock` means that none was given; the pointer is used
// during the call and not kept.
std::optional<QDateTime> JsonTextValues::parseIsoDateTime(const QString& text, const LocalClock* clock)
{
    bool handled = false;
    std::optional<QDateTime> common = parseCommonIso(text, handled, clock);
    if (handled) return common;

    // Also takes what the fast reader leaves: a date without hyphens, a signed year of up to six
    // digits, a time cut after hours or minutes, a blank before the zone, and an offset without
    // colon or minutes. The zone sits inside the time part, so a date alone cannot carry one.
    // Groups 1 to 3 are the date, 4 to 7 the time, 8 the whole zone, 9 to 11 the offset's sign,
    // hours and minutes.
    static const QRegularExpression iso(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                    // date
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"  // time
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));          // zone
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch()) return std::nullopt;

    // A group that took no part in the match is empty and counts as 0, so "T10" means 10:00:00.
    auto number = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
    const QDate day(number(1), number(2), number(3));
    if (!day.isValid()) return std::nullopt;
    int millis = 0;
    // Pads, then cuts to three digits: "5" becomes "500" and "123456" becomes "123".
    if (!m.captured(7).isEmpty()) millis = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(number(4), number(5), number(6), millis);
    if (!time.isValid()) return std::nullopt;

    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        const QDateTime local = clock ? localWallTime(day, time, *clock) : localWallTime(day, time, LocalClock());
        if (!local.isValid()) return std::nullopt;  // a time skipped by a clock change
        return local;
    }
    // A zone is present but has no sign, so it is the "Z" form.
    if (m.captured(9).isEmpty()) return QDateTime(day, time, Qt::UTC);
    const int hours = number(10), minutes = number(11);
    if (hours > 23 || minutes > 59) return std::nullopt;
    const int offset = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    return QDateTime(day, time, Qt::OffsetFromUTC, offset);
}

namespace {

enum class ZoneSuffix { OfSpec, None };

// With None the date-time is handled as local time, which has no suffix. Its date and time fields
// are written as they stand, without conversion: 10:00 UTC gives "T10:00:00.000Z" with OfSpec and
// "T10:00:00.000" with None.
QString isoTextOf(const QDateTime& date, ZoneSuffix suffix)
{
    const Qt::TimeSpec spec = suffix == ZoneSuffix::None ? Qt::LocalTime : date.timeSpec();
    const QDate day = date.date();
    // The fixed positions below need a year of exactly four digits. A named time zone has to be
    // turned into an offset first, which happens further down.
    if (spec != Qt::TimeZone && day.year() >= 1000 && day.year() <= 9999) {
        // Written by hand: the formatted toString is slow for long lists.
        const QTime time = date.time();
        // The longest text is 23 characters plus 6 for an offset, 29 in all. No terminator is
        // written, as the length is passed along at the end.
        char text[32];
        // Fills from the last digit backwards, which pads with zeros: 7 in width 2 gives "07". The
        // value must not be negative.
        auto put = [&text](int at, int value, int width) {
            for (int i = width - 1; i >= 0; --i, value /= 10) text[at + i] = static_cast<char>('0' + value % 10);
        };
        put(0, day.year(), 4);
        text[4] = '-';
        put(5, day.month(), 2);
        text[7] = '-';
        put(8, day.day(), 2);
        text[10] = 'T';
        put(11, time.hour(), 2);
        text[13] = ':';
        put(14, time.minute(), 2);
        text[16] = ':';
        put(17, time.second(), 2);
        text[19] = '.';
        put(20, time.msec(), 3);
        int size = 23;
        if (spec == Qt::UTC) {
            text[size++] = 'Z';
        } else if (spec == Qt::OffsetFromUTC) {
            const int offset = date.offsetFromUtc();
            // The sign is written separately, so the digits come from the absolute value: -12600
            // gives 12600 / 3600 = 3 and 1800 / 60 = 30, written "-03:30".
            const int a = std::abs(offset);
            text[size] = offset < 0 ? '-' : '+';
            put(size + 1, a / 3600, 2);
            text[size + 3] = ':';
            put(size + 4, a % 3600 / 60, 2);
            size += 6;
        }
        return QString::fromLatin1(text, size);
    }
    const QString base = date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    switch (spec) {
    case Qt::UTC: return base + QLatin1Char('Z');
    case Qt::OffsetFromUTC: {
        const int offset = date.offsetFromUtc();
        const int a = std::abs(offset);
        return base + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
             + QStringLiteral("%1:%2").arg(a / 3600, 2, 10, QLatin1Char('0')).arg(a % 3600 / 60, 2, 10, QLatin1Char('0'));
    }
    // Calls itself once, with the offset in force at that instant in place of the named zone. Qt
    // gives a UTC date-time for an offset of 0, which is then written with "Z".
    case Qt::TimeZone: return isoTextOf(date.toOffsetFromUtc(date.offsetFromUtc()), ZoneSuffix::OfSpec);
    case Qt::LocalTime: break;
    }
    return base;
}

} // namespace

QString JsonTextValues::isoText(const QDateTime& date)
{
    return isoTextOf(date, ZoneSuffix::OfSpec);
}

QString JsonTextValues::wallClockIsoText(const QDateTime& date)
{
    return isoTextOf(date, ZoneSuffix::None);
}

QJsonValue JsonTextValues::isoTextOrNull(const std::optional<QDateTime>& date)
{
    return date ? QJsonValue(isoText(*date)) : QJsonValue(QJsonValue::Null);
}

// Uses the fewest digits that read back as the same double, and keeps a whole value recognisable
// as a real number: 3 gives "3.0". A text with an exponent, an infinity or a NaN gets no ".0".
QString JsonTextValues::realText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

// An empty text counts as present and throws like any other text that does not parse. A time with
// a zone is converted to local time, one without is local already.
std::optional<QDateTime> JsonTextValues::optionalLocalDateTime(const QJsonObject& json, const QString& key)
{
    const std::optional<QString> text = JsonFields::optionalText(json, key);
    if (!text) return std::nullopt;
    const std::optional<QDateTime> date = parseIsoDateTime(*text);
    if (!date) throw TypeError(QStringLiteral("\"%1\" is not a date-time").arg(key));
    return date->toLocalTime();
}

// Uses the caller's clock for both parsing and conversion, so a run of many entries can share one
// clock.
std::optional<QDateTime> JsonTextValues::optionalLocalDateTime(const QJsonObject& json, const QString& key,
                                                              const LocalClock& clock)
{
    const std::optional<QString> text = JsonFields::optionalText(json, key);
    if (!text) return std::nullopt;
    const std::optional<QDateTime> date = parseIsoDateTime(*text, clock);
    if (!date) throw TypeError(QStringLiteral("\"%1\" is not a date-time").arg(key));
    return clock.toLocal(*date);
}

// Missing and null give none; a value of any other type than object raises a TypeError.
std::optional<QJsonObject> JsonTextValues::optionalObject(const QJsonObject& json, const QString& key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (v.isObject()) return v.toObject();
    return JsonFields::object(v, QLatin1Char('"') + key + QLatin1Char('"'));  // the error naming the member
}
