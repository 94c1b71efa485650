#pragma once

#include "ui/base/input/text_editing_value.h"

// Rewrites a proposed edit of a field before it is kept.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const = 0;
};
