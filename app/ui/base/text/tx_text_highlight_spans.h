#pragma once

#include "ui/base/text/text_highlight_span.h"

#include <vector>

// Splits `name` around the first occurrence of `search` (with "+" and blanks
// removed, compared without regard to case, taken literally): nothing for an
// empty name, the whole name unmarked when there is no occurrence, else the
// text before, the occurrence (marked) and the rest.
std::vector<TextHighlightSpan> txTextHighlightSpans(const QString& name, const QString& search);
