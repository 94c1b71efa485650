/*
 * Paints a name as coloured runs next to each other. The spans are computed from the name and the
 * search text in the constructor and again in setSearch, and paintEvent only walks them from left
 * to right. Colours are looked up while painting, so they are those of the current theme.
 */
#include "ui/base/text/tx_text_highlight.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text_highlight_spans.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

TXTextHighlight::TXTextHighlight(const QString& name, const QString& search, std::optional<QColor> color, qreal size,
                                 int weight, int maxLines, QWidget* parent)
    : QWidget(parent), name_(name), color_(color), size_(size), weight_(weight), maxLines_(maxLines),
      spans_(txTextHighlightSpans(name, search))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TXTextHighlight::setSearch(const QString& search)
{
    // The name stays the same and all spans share one font, so the size hint holds and a repaint
    // is enough.
    spans_ = txTextHighlightSpans(name_, search);
    update();
}

QColor TXTextHighlight::unmarkedColor() const
{
    return color_.value_or(QuorvixColorsX::colors(this).textPrimary);
}

QColor TXTextHighlight::markedColor() const
{
    return QuorvixColorsX::colors(this).warning;
}

QFont TXTextHighlight::spanFont() const
{
    return KitFont::font(font(), size_, weight_);
}

QSize TXTextHighlight::sizeHint() const
{
    const QFontMetricsF metrics(spanFont());
    // A line count below 1 still reserves one line.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(name_))) + 1,
            static_cast<int>(std::ceil(metrics.height() * std::max(1, maxLines_)))};
}

QSize TXTextHighlight::minimumSizeHint() const
{
    // The width may shrink to nothing, since painting cuts the text to the space there is.
    return {0, sizeHint().height()};
}

void TXTextHighlight::paintEvent(QPaintEvent*)
{
    if (spans_.empty()) return;
    QPainter painter(this);
    const QFont f = spanFont();
    painter.setFont(f);
    const QFontMetricsF metrics(f);
    // One line: the spans one after the other; the text that does not fit
    // ends in an ellipsis in the colour of the span it falls in.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    qreal x = 0;
    const qreal available = width();
    for (const TextHighlightSpan& span : spans_) {
        // A match at the very start or end of the name leaves an empty span beside it.
        if (span.text.isEmpty()) continue;
        painter.setPen(span.marked ? markedColor() : unmarkedColor());
        const qreal advance = metrics.horizontalAdvance(span.text);
        if (x + advance <= available) {
            painter.drawText(QPointF(x, baseline), span.text);
            x += advance;
            continue;
        }
        // Only the space left counts: at x 70 in a width of 100, a span 50 wide is cut to 30. The
        // spans after it are not drawn.
        const QString cut = metrics.elidedText(span.text, Qt::ElideRight, available - x);
        painter.drawText(QPointF(x, baseline), cut.isEmpty() ? QStringLiteral("…") : cut);
        break;
    }
}
