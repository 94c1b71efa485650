#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// One-line texts of painted rows, vertically centred in their box.
namespace RowText {

// `text` cut with an ellipsis where it does not fit, aligned by `alignment`
// (left or right).
void paintElided(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                 Qt::Alignment alignment = Qt::AlignLeft);

// `text` as it stands (already cut to fit), aligned by `alignment`.
void paintFitted(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                 Qt::Alignment alignment = Qt::AlignLeft);

// A name with the part that matches `search` marked (txTextHighlightSpans)
// in `marked`, the rest in `unmarked`; the text that does not fit ends in an
// ellipsis in the colour of the run it falls in.
void paintHighlighted(QPainter& painter, const QRectF& box, const QString& name, const QString& search,
                      const QFont& font, const QColor& unmarked, const QColor& marked);

}  // namespace RowText
