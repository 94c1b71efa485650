#pragma once

#include "domain/exceptions/type_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

// Typed reads of JSON members. A required member that is missing or of the
// wrong type, or an optional member of the wrong type, raises TypeError
// naming the member (never its value). A number read as a whole number must
// have no fraction and lie in the asked range; it is checked before any
// conversion (converting an out-of-range double is undefined behaviour).
class JsonFields {
public:
    static QJsonObject object(const QJsonValue& value, const QString& what)
    {
        if (!value.isObject()) throw TypeError(QStringLiteral("%1 is not an object").arg(what));
        return value.toObject();
    }
    static QJsonObject parseObject(const QString& text, const QString& what)
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw TypeError(QStringLiteral("%1 is not a JSON object").arg(what));
        return doc.object();
    }
    static QJsonArray parseArray(const QString& text, const QString& what)
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray())
            throw TypeError(QStringLiteral("%1 is not a JSON list").arg(what));
        return doc.array();
    }
    static QString toText(const QJsonObject& object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    static QString toText(const QJsonArray& array)
    {
        return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }

    static QString requiredText(const QJsonObject& o, const QString& key)
    {
        const QJsonValue v = o.value(key);
        if (!v.isString()) throw TypeError(QStringLiteral("\"%1\" is not a text").arg(key));
        return v.toString();
    }
    static std::optional<QString> optionalText(const QJsonObject& o, const QString& key)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        if (!v.isString()) throw TypeError(QStringLiteral("\"%1\" is not a text").arg(key));
        return v.toString();
    }
    static bool requiredBool(const QJsonObject& o, const QString& key)
    {
        const QJsonValue v = o.value(key);
        if (!v.isBool()) throw TypeError(QStringLiteral("\"%1\" is not a bool").arg(key));
        return v.toBool();
    }
    // False when absent or null.
    static bool optionalBool(const QJsonObject& o, const QString& key)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull()) return false;
        if (!v.isBool()) throw TypeError(QStringLiteral("\"%1\" is not a bool").arg(key));
        return v.toBool();
    }
    // The whole number `v` stands for when it is a number without fraction
    // in [min, max]; absent for anything else.
    static std::optional<qint64> wholeNumber(const QJsonValue& v, qint64 min = std::numeric_limits<qint64>::min(),
                                             qint64 max = std::numeric_limits<qint64>::max())
    {
        if (!v.isDouble()) return std::nullopt;
        const double d = v.toDouble();
        // [-2^63, 2^63) is exactly the doubles that fit in qint64.
        if (!(d >= -0x1p63 && d < 0x1p63) || d != std::trunc(d)) return std::nullopt;
        // The parser keeps a whole number that fits as an exact integer.
        const qint64 n = v.toInteger();
        if (n < min || n > max) return std::nullopt;
        return n;
    }
    static qint64 requiredInteger(const QJsonObject& o, const QString& key,
                                  qint64 min = std::numeric_limits<qint64>::min(),
                                  qint64 max = std::numeric_limits<qint64>::max())
    {
        const std::optional<qint64> n = wholeNumber(o.value(key), min, max);
        if (!n) throw TypeError(QStringLiteral("\"%1\" is not a whole number in range").arg(key));
        return *n;
    }
    static std::optional<qint64> optionalInteger(const QJsonObject& o, const QString& key,
                                                 qint64 min = std::numeric_limits<qint64>::min(),
                                                 qint64 max = std::numeric_limits<qint64>::max())
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        return requiredInteger(o, key, min, max);
    }
    static int requiredInt(const QJsonObject& o, const QString& key)
    {
        return static_cast<int>(
            requiredInteger(o, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    static std::optional<int> optionalInt(const QJsonObject& o, const QString& key)
    {
        const std::optional<qint64> n =
            optionalInteger(o, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
    }
    static QJsonArray requiredList(const QJsonObject& o, const QString& key)
    {
        const QJsonValue v = o.value(key);
        if (!v.isArray()) throw TypeError(QStringLiteral("\"%1\" is not a list").arg(key));
        return v.toArray();
    }
    // The text form of any JSON value: a text as it is, a number in decimal.
    // A whole number beyond the 64-bit range (an identifier such as 1e300)
    // has no exact decimal form: TypeError naming `what`.
    static QString textForm(const QJsonValue& v, const QString& what = QStringLiteral("a number"))
    {
        switch (v.type()) {
        case QJsonValue::String: return v.toString();
        case QJsonValue::Double: {
            if (const std::optional<qint64> n = wholeNumber(v)) return QString::number(*n);
            const double d = v.toDouble();
            if (d == std::trunc(d)) throw TypeError(QStringLiteral("%1 is out of range").arg(what));
            return QString::number(d);
        }
        case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Null: return QStringLiteral("null");
        case QJsonValue::Array: return toText(v.toArray());
        case QJsonValue::Object: return toText(v.toObject());
        case QJsonValue::Undefined: break;
        }
        return QStringLiteral("null");
    }
    static QStringList textList(const QJsonArray& array, const QString& what = QStringLiteral("a list entry"))
    {
        QStringList out;
        for (const QJsonValue& v : array) out << textForm(v, what);
        return out;
    }
    static QJsonValue nullable(const std::optional<QString>& text)
    {
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
    }
};
