#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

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
    QByteArray takeUtf8() { return std::move(out_); }
    QString take() { return QString::fromUtf8(out_); }

private:
    void separate();
    void raw(QLatin1StringView ascii) { out_.append(ascii.data(), ascii.size()); }
    // toJson's text of a list holding one value, without the brackets.
    void listEntry(const QByteArray& list) { out_.append(list.constData() + 1, list.size() - 2); }

    QByteArray out_;
    bool first_ = true;  // nothing written yet in the current object or array
};
