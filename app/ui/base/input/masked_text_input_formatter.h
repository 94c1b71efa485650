#pragma once

#include "ui/base/input/text_input_formatter.h"

// Input mask such as "000-000-0000": only the mask's length and the places
// of its separator matter. Puts the separator in front of a character typed
// on a separator place and refuses input longer than the mask.
class MaskedTextInputFormatter : public TextInputFormatter {
public:
    MaskedTextInputFormatter(QString mask, QString separator);

    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override;

    const QString& mask() const { return mask_; }
    const QString& separator() const { return separator_; }

private:
    QString mask_;
    QString separator_;
};
