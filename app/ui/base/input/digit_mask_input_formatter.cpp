#include "ui/base/input/digit_mask_input_formatter.h"

namespace {

constexpr QChar kSlot = QLatin1Char('#');

int slotCount(const QString& mask)
{
    return int(mask.count(kSlot));
}

}  // namespace

DigitMaskInputFormatter::DigitMaskInputFormatter(QString mask) : mask_(std::move(mask)) {}

QString DigitMaskInputFormatter::apply(const QString& digits) const
{
    QString out;
    int next = 0;
    for (int i = 0; i < mask_.size(); ++i) {
        if (mask_.at(i) == kSlot) {
            if (next >= digits.size()) break;
            out.append(digits.at(next++));
        } else {
            // A fixed character appears as soon as the digit before it is
            // typed (at the mask's start, with the first digit).
            if (digits.isEmpty()) break;
            out.append(mask_.at(i));
        }
    }
    return out;
}

TextEditingValue DigitMaskInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                           const TextEditingValue& newValue) const
{
    QString digits;
    for (const QChar c : newValue.text) {
        if (c.isDigit() && c.unicode() < 128) digits.append(c);
    }
    const QString oldDigits = [&] {
        QString d;
        for (const QChar c : oldValue.text)
            if (c.isDigit() && c.unicode() < 128) d.append(c);
        return d;
    }();
    // Nothing but fixed characters was typed or pasted: refused.
    if (newValue.text.size() > oldValue.text.size() && digits == oldDigits) return oldValue;
    if (digits.size() > slotCount(mask_)) return oldValue;
    // Deleting a fixed character alone deletes the digit before it.
    if (newValue.text.size() < oldValue.text.size() && digits == oldDigits && !digits.isEmpty())
        digits.chop(1);
    QString text = apply(digits);
    // While deleting, trailing fixed characters are not put back.
    if (newValue.text.size() < oldValue.text.size()) {
        while (!text.isEmpty() && !text.back().isDigit()) text.chop(1);
    }
    return {text, int(text.size())};
}
