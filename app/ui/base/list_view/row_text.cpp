#include "ui/base/list_view/row_text.h"

#include "ui/base/text/tx_text_highlight_spans.h"

#include <QFontMetricsF>
#include <QPainter>

namespace RowText {

namespace {

qreal baselineIn(const QRectF& box, const QFontMetricsF& metrics)
{
    return box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
}

}  // namespace

void paintElided(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                 Qt::Alignment alignment)
{
    if (text.isEmpty() || box.width() <= 0) return;
    paintFitted(painter, box, QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()), font, color,
                alignment);
}

void paintFitted(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                 Qt::Alignment alignment)
{
    if (text.isEmpty() || box.width() <= 0) return;
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    qreal x = box.left();
    if (alignment & Qt::AlignRight) x = box.right() - metrics.horizontalAdvance(text);
    painter.drawText(QPointF(x, baselineIn(box, metrics)), text);
}

void paintHighlighted(QPainter& painter, const QRectF& box, const QString& name, const QString& search,
                      const QFont& font, const QColor& unmarked, const QColor& marked)
{
    if (box.width() <= 0) return;
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal baseline = baselineIn(box, metrics);
    qreal x = box.left();
    for (const TextHighlightSpan& span : txTextHighlightSpans(name, search)) {
        if (span.text.isEmpty()) continue;
        painter.setPen(span.marked ? marked : unmarked);
        const qreal advance = metrics.horizontalAdvance(span.text);
        if (x + advance <= box.right()) {
            painter.drawText(QPointF(x, baseline), span.text);
            x += advance;
            continue;
        }
        const QString cut = metrics.elidedText(span.text, Qt::ElideRight, box.right() - x);
        painter.drawText(QPointF(x, baseline), cut.isEmpty() ? QStringLiteral("…") : cut);
        break;
    }
}

}  // namespace RowText
