#pragma once

#include <QString>

// One run of a highlighted name: marked when it matches the search text.
struct TextHighlightSpan {
    QString text;
    bool marked = false;

    bool operator==(const TextHighlightSpan& other) const = default;
};
