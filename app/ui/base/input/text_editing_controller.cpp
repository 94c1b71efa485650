#include "ui/base/input/text_editing_controller.h"

TextEditingController::TextEditingController(QObject* parent) : QObject(parent) {}

TextEditingController::TextEditingController(const QString& text, QObject* parent)
    : QObject(parent), value_{text, static_cast<int>(text.size())}
{
}

void TextEditingController::setText(const QString& text)
{
    setValue({text, static_cast<int>(text.size())});
}

void TextEditingController::setValue(const TextEditingValue& value)
{
    if (value == value_) return;
    value_ = value;
    emit valueChanged();
}
