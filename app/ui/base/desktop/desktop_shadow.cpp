#include "ui/base/desktop/desktop_shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

void DesktopShadow::paint(QPainter& painter, const QRectF& rect, qreal radius) const
{
    if (color.alpha() == 0) return;
    const QRectF base = rect.translated(offset).adjusted(-spread, -spread, spread, spread);
    if (base.width() <= 0 || base.height() <= 0) return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal b = std::max<qreal>(blur, 0.0);
    const int steps = std::clamp(static_cast<int>(std::ceil(b)), 1, 24);
    // Rings from half the blur outside the shape to half the blur inside
    // it; their alpha adds up to the full colour inside, like a blurred edge.
    QColor layer = color;
    layer.setAlphaF(color.alphaF() / steps);
    painter.setBrush(layer);
    for (int i = 0; i < steps; ++i) {
        const qreal grow = b * 0.5 - b * static_cast<qreal>(i) / steps;
        const QRectF r = base.adjusted(-grow, -grow, grow, grow);
        if (r.width() <= 0 || r.height() <= 0) break;
        const qreal rr = std::max<qreal>(0.0, radius + spread + grow);
        painter.drawRoundedRect(r, rr, rr);
    }
    painter.restore();
}

qreal DesktopShadow::reach() const
{
    return std::max<qreal>(0.0, blur * 0.5 + spread + std::max(std::abs(offset.x()), std::abs(offset.y())));
}
