#pragma once

#include <QString>

// A field's text with the caret (the end of its selection).
struct TextEditingValue {
    QString text;
    int selectionEnd = 0;

    bool operator==(const TextEditingValue& other) const = default;
};
