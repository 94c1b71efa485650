#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstring>
#include <optional>

// Writes compact JSON text straight into UTF-8, byte for byte what
// QJsonDocument::toJson(QJsonDocument::Compact) writes for the same object,
// without building a QJsonObject first (that costs more than the rest of a
// cache write for long lists). The caller writes the members of an object in
// the order QJsonObject keeps them: keys sorted by their UTF-16 code units.
class JsonTextWriter {
public:
    explicit JsonTextWriter(qsizetype capacity = 512);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The member's key, then exactly one value (or a nested object / array).
    void key(QLatin1StringView name);

    void text(const QString& value);
    void text(const std::optional<QString>& value);  // null when absent
    void boolean(bool value);
    void real(double value);
    void null();
    // An object built elsewhere, written as toJson writes it.
    void object(const QJsonObject& value);

    // The text written, as UTF-8 (what toJson returns) or decoded.
    QByteArray takeUtf8()
    {
        out_.truncate(used_);
        return std::move(out_);
    }
    QString take() { return QString::fromUtf8(buffer_, used_); }

private:
    // `size` more bytes at the end of the text, to be filled by the caller.
    char* room(qsizetype size)
    {
        if (used_ + size > out_.size()) grow(size);
        char* at = buffer_ + used_;
        used_ += size;
        return at;
    }
    void grow(qsizetype size);
    void put(char c) { *room(1) = c; }
    void put(const char* bytes, qsizetype size) { std::memcpy(room(size), bytes, static_cast<size_t>(size)); }
    void separate();
    void raw(QLatin1StringView ascii) { put(ascii.data(), ascii.size()); }
    // toJson's text of a list holding one value, without the brackets.
    void listEntry(const QByteArray& list) { put(list.constData() + 1, list.size() - 2); }

    // Bytes [0, used_) of out_ are the text; the rest is room to write in.
    QByteArray out_;
    char* buffer_ = nullptr;
    qsizetype used_ = 0;
    bool first_ = true;  // nothing written yet in the current object or array
};
