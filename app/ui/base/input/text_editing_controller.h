#pragma once

#include "ui/base/input/text_editing_value.h"

#include <QObject>

// The text of a field, owned by the screen that shows the field. Fields bound
// to it show its value and write every edit back.
class TextEditingController : public QObject {
    Q_OBJECT
public:
    explicit TextEditingController(QObject* parent = nullptr);
    explicit TextEditingController(const QString& text, QObject* parent = nullptr);

    QString text() const { return value_.text; }
    const TextEditingValue& value() const { return value_; }
    // Sets the text with the caret at its end.
    void setText(const QString& text);
    void setValue(const TextEditingValue& value);
    void clear() { setText(QString()); }

signals:
    void valueChanged();

private:
    TextEditingValue value_;
};
