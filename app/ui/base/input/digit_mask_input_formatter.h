#pragma once

#include "ui/base/input/text_input_formatter.h"

#include <QString>

// Input mask such as "(###) ###-####": each "#" takes one decimal digit and
// nothing else; the mask's other characters are filled in as soon as the
// digit before them is typed. Input beyond the mask is refused. Text set on
// the field's controller directly (a prefill) does not pass here.
class DigitMaskInputFormatter : public TextInputFormatter {
public:
    explicit DigitMaskInputFormatter(QString mask);

    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override;

    const QString& mask() const { return mask_; }
    // The digits of `text` laid into the mask, with the fixed characters
    // that follow the last digit; at most as many digits as the mask takes.
    QString apply(const QString& digits) const;

private:
    QString mask_;
};
