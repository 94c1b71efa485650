#include "ui/base/input/masked_text_input_formatter.h"

MaskedTextInputFormatter::MaskedTextInputFormatter(QString mask, QString separator)
    : mask_(std::move(mask)), separator_(std::move(separator))
{
}

TextEditingValue MaskedTextInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                            const TextEditingValue& newValue) const
{
    const QString& o = oldValue.text;
    const QString& n = newValue.text;
    if (n.isEmpty()) return newValue;
    if (n.size() <= o.size()) return newValue;
    if (n.size() > mask_.size()) return oldValue;
    if (n.size() == mask_.size()) return newValue;
    const QString maskChar = mask_.mid(n.size() - 1, 1);
    if (!separator_.isEmpty() && maskChar == separator_) {
        return {o + separator_ + n.right(1), newValue.selectionEnd + 1};
    }
    return newValue;
}
