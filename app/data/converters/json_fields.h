#pragma once

#include "domain/exceptions/type_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Typed reads of JSON members. A required member that is missing or of the
// wrong type, or an optional member of the wrong type, raises TypeError
// naming the member (never its value).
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
    static QJsonArray requiredList(const QJsonObject& o, const QString& key)
    {
        const QJsonValue v = o.value(key);
        if (!v.isArray()) throw TypeError(QStringLiteral("\"%1\" is not a list").arg(key));
        return v.toArray();
    }
    // The text form of any JSON value: a text as it is, a number in decimal.
    static QString textForm(const QJsonValue& v)
    {
        switch (v.type()) {
        case QJsonValue::String: return v.toString();
        case QJsonValue::Double: {
            const double d = v.toDouble();
            if (d == static_cast<double>(static_cast<qint64>(d))) return QString::number(static_cast<qint64>(d));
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
    static QStringList textList(const QJsonArray& array)
    {
        QStringList out;
        for (const QJsonValue& v : array) out << textForm(v);
        return out;
    }
    static QJsonValue nullable(const std::optional<QString>& text)
    {
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
    }
};
