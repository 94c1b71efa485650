#include "data/converters/json_text_writer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

JsonTextWriter::JsonTextWriter(qsizetype capacity)
{
    out_.resize(std::max<qsizetype>(capacity, 16));
    buffer_ = out_.data();
}

void JsonTextWriter::grow(qsizetype size)
{
    out_.resize(std::max(out_.size() * 2, used_ + size));
    buffer_ = out_.data();
}

void JsonTextWriter::separate()
{
    if (!first_) put(',');
    first_ = false;
}

void JsonTextWriter::beginObject()
{
    separate();
    put('{');
    first_ = true;
}

void JsonTextWriter::endObject()
{
    put('}');
    first_ = false;
}

void JsonTextWriter::beginArray()
{
    separate();
    put('[');
    first_ = true;
}

void JsonTextWriter::endArray()
{
    put(']');
    first_ = false;
}

void JsonTextWriter::key(QLatin1StringView name)
{
    // ,"name": in one piece (keys are short ASCII names).
    const qsizetype size = name.size();
    char* to = room(size + (first_ ? 3 : 4));
    if (!first_) *to++ = ',';
    *to++ = '"';
    std::memcpy(to, name.data(), static_cast<size_t>(size));
    to += size;
    *to++ = '"';
    *to = ':';
    first_ = true;  // the value follows without a comma
}

namespace {

// Copies the text to `to` one byte per character when every character is
// printable ASCII that JSON text writes as it is (U+0020 to U+007E but the
// quote and the backslash); false, with `to` partly written, otherwise.
bool copyPlainAscii(const char16_t* chars, qsizetype size, char* to)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time; saturating subtraction is non-zero exactly
    // for the characters outside [U+0020, U+007E].
    const __m128i space = _mm_set1_epi16(0x20), tilde = _mm_set1_epi16(0x7e);
    const __m128i quote = _mm_set1_epi16(u'"'), backslash = _mm_set1_epi16(u'\\');
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        __m128i found = _mm_or_si128(_mm_subs_epu16(v, tilde), _mm_subs_epu16(space, v));
        found = _mm_or_si128(found, _mm_cmpeq_epi16(v, quote));
        found = _mm_or_si128(found, _mm_cmpeq_epi16(v, backslash));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(found, _mm_setzero_si128())) != 0xffff) return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < size; ++i) {
        const char16_t u = chars[i];
        if (u < 0x20 || u > 0x7e || u == u'"' || u == u'\\') return false;
        to[i] = static_cast<char>(u);
    }
    return true;
}

} // namespace

void JsonTextWriter::text(const QString& value)
{
    separate();
    const qsizetype size = value.size();
    char* to = room(size + 2);
    to[0] = '"';
    if (copyPlainAscii(reinterpret_cast<const char16_t*>(value.constData()), size, to + 1)) {
        to[size + 1] = '"';
        return;
    }
    used_ -= size + 2;  // the room goes back
    // Escapes and characters beyond ASCII: written by the same writer as
    // toJson, as the only entry of a list, so the result is the same.
    listEntry(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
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
    // A whole number below 2^53 is written as toJson writes it, in whole
    // digits ("100000", "0" for -0.0), without formatting a double.
    constexpr double kExactWhole = 9007199254740992.0;  // 2^53
    if (value > -kExactWhole && value < kExactWhole && value == std::trunc(value)) {
        char digits[20];
        int at = 20;
        qint64 whole = static_cast<qint64>(std::abs(value));
        do {
            digits[--at] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        if (value < 0) digits[--at] = '-';
        put(digits + at, 20 - at);
        return;
    }
    // Every other number: written by toJson's own writer, as the only entry
    // of a list.
    listEntry(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

void JsonTextWriter::null()
{
    separate();
    raw(QLatin1String("null"));
}

void JsonTextWriter::object(const QJsonObject& value)
{
    separate();
    const QByteArray text = QJsonDocument(value).toJson(QJsonDocument::Compact);
    put(text.constData(), text.size());
}
