#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// A soft box shadow behind a rounded rectangle, drawn as stacked translucent
// rounded rectangles that fade out over the blur distance.
//
// Between its corners a shadow is the same along each edge, so a large one is
// drawn from a small copy: its corners as they are and one row or column of
// its edges and middle stretched. Filling every layer over the whole area
// cost tens of milliseconds per frame for a window-sized card.
class DesktopShadow {
public:
    QColor color;
    qreal blur = 0;
    qreal spread = 0;
    QPointF offset;

    // Paints the shadow of `rect` (corner radius `radius`) with `painter`.
    void paint(QPainter& painter, const QRectF& rect, qreal radius) const;
    // How far the shadow reaches beyond `rect` on any side.
    qreal reach() const;

    // Paints every layer over its whole area (what paint() reproduces from
    // the small copy; used where slicing does not apply).
    void paintLayers(QPainter& painter, const QRectF& rect, qreal radius) const;
};
