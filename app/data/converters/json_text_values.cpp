#include "data/converters/json_text_values.h"

#include "data/converters/json_fields.h"

#include <QLocale>
#include <QRegularExpression>

#include <climits>
#include <cmath>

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

std::optional<int> JsonTextValues::parseInt(const QString& text)
{
    const std::optional<qint64> value = parseInteger(text);
    if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<double> JsonTextValues::parseReal(const QString& text)
{
    static const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!real.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> JsonTextValues::realOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    if (value.isString()) return parseReal(value.toString());
    return std::nullopt;
}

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

std::optional<QString> JsonTextValues::textFormOf(const QJsonValue& value)
{
    try {
        return JsonFields::textForm(value);
    } catch (const TypeError&) {
        return std::nullopt;
    }
}

std::optional<QDateTime> JsonTextValues::parseIsoDateTime(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                    // date
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"  // time
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));          // zone
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch()) return std::nullopt;

    auto number = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
    const QDate day(number(1), number(2), number(3));
    if (!day.isValid()) return std::nullopt;
    int millis = 0;
    if (!m.captured(7).isEmpty()) millis = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(number(4), number(5), number(6), millis);
    if (!time.isValid()) return std::nullopt;

    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        const QDateTime local(day, time);
        if (!local.isValid()) return std::nullopt;  // a time skipped by a clock change
        return local;
    }
    if (m.captured(9).isEmpty()) return QDateTime(day, time, Qt::UTC);
    const int hours = number(10), minutes = number(11);
    if (hours > 23 || minutes > 59) return std::nullopt;
    const int offset = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    return QDateTime(day, time, Qt::OffsetFromUTC, offset);
}

QString JsonTextValues::isoText(const QDateTime& date)
{
    const QString base = date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    switch (date.timeSpec()) {
    case Qt::UTC: return base + QLatin1Char('Z');
    case Qt::OffsetFromUTC: {
        const int offset = date.offsetFromUtc();
        const int a = std::abs(offset);
        return base + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
             + QStringLiteral("%1:%2").arg(a / 3600, 2, 10, QLatin1Char('0')).arg(a % 3600 / 60, 2, 10, QLatin1Char('0'));
    }
    case Qt::TimeZone: return isoText(date.toOffsetFromUtc(date.offsetFromUtc()));
    case Qt::LocalTime: break;
    }
    return base;
}

QJsonValue JsonTextValues::isoTextOrNull(const std::optional<QDateTime>& date)
{
    return date ? QJsonValue(isoText(*date)) : QJsonValue(QJsonValue::Null);
}

QString JsonTextValues::realText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QDateTime> JsonTextValues::optionalLocalDateTime(const QJsonObject& json, const QString& key)
{
    const std::optional<QString> text = JsonFields::optionalText(json, key);
    if (!text) return std::nullopt;
    const std::optional<QDateTime> date = parseIsoDateTime(*text);
    if (!date) throw TypeError(QStringLiteral("\"%1\" is not a date-time").arg(key));
    return date->toLocalTime();
}

std::optional<QJsonObject> JsonTextValues::optionalObject(const QJsonObject& json, const QString& key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return JsonFields::object(v, QLatin1Char('"') + key + QLatin1Char('"'));
}
