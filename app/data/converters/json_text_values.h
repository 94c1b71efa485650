#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class LocalClock;

// Values that the service sends as text (or as any JSON value read through
// its text form, JsonFields::textForm): whole numbers, real numbers and
// ISO-8601 date-times, and the texts written back for them.
class JsonTextValues {
public:
    // A decimal integer with an optional sign; surrounding blanks allowed.
    // Absent for anything else, also outside the 64-bit range.
    static std::optional<qint64> parseInteger(const QString& text);
    // The same, within the range of int.
    static std::optional<int> parseInt(const QString& text);
    // A finite decimal real number ("42", "-4.5", "1e3"); surrounding blanks
    // allowed. Absent for anything else.
    static std::optional<double> parseReal(const QString& text);

    // A JSON number as it is (when finite), or a text read by parseReal;
    // absent for anything else.
    static std::optional<double> realOf(const QJsonValue& value);
    // A JSON number without fraction within the range of int, or a text
    // read by parseInt; absent for anything else.
    static std::optional<int> intOf(const QJsonValue& value);
    // JsonFields::textForm, or absent for a number that has no exact decimal
    // form (a whole number beyond the 64-bit range).
    static std::optional<QString> textFormOf(const QJsonValue& value);

    // An ISO-8601 date or date-time: "2024-03-05", "2024-03-05T10:04:05",
    // a blank instead of the "T", the basic form without separators,
    // fractions of a second, and "Z" or an offset ("+01:00", "-0500",
    // "+01"). Without a zone the time is local time. Absent when the text is
    // not such a date-time or names a day or time that does not exist.
    static std::optional<QDateTime> parseIsoDateTime(const QString& text);
    // The same, reading a time without a zone with `clock` (a reader of many
    // dates keeps one clock rather than one per date).
    static std::optional<QDateTime> parseIsoDateTime(const QString& text, const LocalClock& clock);

    // "2024-03-05T10:04:05.000" for a local time, with "Z" for UTC and the
    // offset ("+01:00") for a fixed offset: the form parseIsoDateTime reads
    // back to the same instant and the same kind of time.
    static QString isoText(const QDateTime& date);
    // The date and time the value shows, in isoText's form of a local time
    // (no zone): for a value that shows the local time
    // (LocalClock::showsLocalTime), the text isoText writes for that local
    // time.
    static QString wallClockIsoText(const QDateTime& date);
    static QJsonValue isoTextOrNull(const std::optional<QDateTime>& date);

    // The member `key` as an ISO-8601 text moved to local time: none when
    // absent or null; TypeError when it is not a text or does not parse.
    static std::optional<QDateTime> optionalLocalDateTime(const QJsonObject& json, const QString& key);
    // The same, moved to local time with the clock (LocalClock::toLocal).
    static std::optional<QDateTime> optionalLocalDateTime(const QJsonObject& json, const QString& key,
                                                          const LocalClock& clock);
    // The member `key` as an object: none when absent or null; TypeError
    // when it is another value.
    static std::optional<QJsonObject> optionalObject(const QJsonObject& json, const QString& key);

    // The shortest text that reads back to the same number, always with a
    // decimal part: 12.0, 35.5, 1e+21.
    static QString realText(double value);

private:
    static std::optional<QDateTime> parseIsoDateTime(const QString& text, const LocalClock* clock);
};
