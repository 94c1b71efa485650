#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// A soft box shadow behind a rounded rectangle, drawn as stacked translucent
// rounded rectangles that fade out over the blur distance.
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
};
