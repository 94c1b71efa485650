#include "data/converters/json_text_writer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

JsonTextWriter::JsonTextWriter(qsizetype capacity)
{
    out_.reserve(capacity);
}

void JsonTextWriter::separate()
{
    if (!first_) out_.append(QLatin1Char(','));
    first_ = false;
}

void JsonTextWriter::beginObject()
{
    separate();
    out_.append(QLatin1Char('{'));
    first_ = true;
}

void JsonTextWriter::endObject()
{
    out_.append(QLatin1Char('}'));
    first_ = false;
}

void JsonTextWriter::beginArray()
{
    separate();
    out_.append(QLatin1Char('['));
    first_ = true;
}

void JsonTextWriter::endArray()
{
    out_.append(QLatin1Char(']'));
    first_ = false;
}

void JsonTextWriter::key(QLatin1StringView name)
{
    separate();
    out_.append(QLatin1Char('"'));
    out_.append(name);
    out_.append(QLatin1String("\":"));
    first_ = true;  // the value follows without a comma
}

void JsonTextWriter::text(const QString& value)
{
    separate();
    bool plain = true;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7e || u == u'"' || u == u'\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        out_.append(QLatin1Char('"'));
        out_.append(value);
        out_.append(QLatin1Char('"'));
        return;
    }
    // Escapes and characters beyond ASCII: written by the same writer as
    // toJson, as the only entry of a list, so the result is the same.
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out_.append(QString::fromUtf8(list.constData() + 1, list.size() - 2));
}

void JsonTextWriter::text(const std::optional<QString>& value)
{
    if (value) text(*value);
    else null();
}

void JsonTextWriter::boolean(bool value)
{
    separate();
    raw(value ? QLatin1String("true") : QLatin1String("false"));
}

void JsonTextWriter::real(double value)
{
    separate();
    if (!std::isfinite(value)) {
        raw(QLatin1String("null"));
        return;
    }
    out_.append(QString::fromLatin1(QByteArray::number(value, 'g', QLocale::FloatingPointShortest)));
}

void JsonTextWriter::null()
{
    separate();
    raw(QLatin1String("null"));
}

void JsonTextWriter::object(const QJsonObject& value)
{
    separate();
    out_.append(QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}
