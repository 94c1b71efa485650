/*
 * Cuts a name into unmarked, marked and unmarked spans; joined again they give the name.
 */
#include "ui/base/text/tx_text_highlight_spans.h"

#include <algorithm>

std::vector<TextHighlightSpan> txTextHighlightSpans(const QString& name, const QString& search)
{
    if (name.isEmpty()) return {};
    QString cleaned = search;
    cleaned.remove(QLatin1Char('+')).remove(QLatin1Char(' '));
    cleaned = cleaned.trimmed();
    // An empty search matches at 0: two empty spans, then the whole name unmarked.
    const qsizetype start = name.indexOf(cleaned, 0, Qt::CaseInsensitive);
    if (start < 0) return {{name, false}};
    const qsizetype end = std::min(start + cleaned.size(), name.size());
    return {{name.left(start), false}, {name.mid(start, end - start), true}, {name.mid(end), false}};
}
