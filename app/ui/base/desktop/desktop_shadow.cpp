#include "ui/base/desktop/desktop_shadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

int layerCount(qreal blur)
{
    return std::clamp(static_cast<int>(std::ceil(blur)), 1, 24);
}

} // namespace

void DesktopShadow::paintLayers(QPainter& painter, const QRectF& rect, qreal radius) const
{
    if (color.alpha() == 0) return;
    const QRectF base = rect.translated(offset).adjusted(-spread, -spread, spread, spread);
    if (base.width() <= 0 || base.height() <= 0) return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal b = std::max<qreal>(blur, 0.0);
    const int steps = layerCount(b);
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

void DesktopShadow::paint(QPainter& painter, const QRectF& rect, qreal radius) const
{
    if (color.alpha() == 0) return;
    const QRectF base = rect.translated(offset).adjusted(-spread, -spread, spread, spread);
    if (base.width() <= 0 || base.height() <= 0) return;

    // Slicing needs a plain scale and shift (the small copy keeps the
    // shift's part of a pixel).
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    if (device.type() > QTransform::TxScale || scale <= 0 || scale != device.m22()) {
        paintLayers(painter, rect, radius);
        return;
    }

    // Every layer's curved part lies within `corner` of the outer edge; past
    // it each row (top and bottom) or column (left and right) is the same.
    const qreal b = std::max<qreal>(blur, 0.0);
    const QRectF outer = base.adjusted(-b / 2, -b / 2, b / 2, b / 2);
    const qreal corner = std::max(b, b / 2 + std::max<qreal>(0.0, radius + spread + b / 2));
    const int cornerPx = static_cast<int>(std::ceil(corner * scale)) + 2;
    const QRectF outerPx = device.mapRect(outer);
    const int left = static_cast<int>(std::floor(outerPx.left()));
    const int top = static_cast<int>(std::floor(outerPx.top()));
    const int right = static_cast<int>(std::ceil(outerPx.right()));
    const int bottom = static_cast<int>(std::ceil(outerPx.bottom()));
    const int spareX = (right - left) - (2 * cornerPx + 1);
    const int spareY = (bottom - top) - (2 * cornerPx + 1);
    if (spareX < 1 || spareY < 1) {
        paintLayers(painter, rect, radius);
        return;
    }

    // The same shadow with its straight parts one device pixel long, drawn
    // at the same sub-pixel position so that its edges match exactly.
    const int size = 2 * cornerPx + 1;
    QImage small(size, size, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter sp(&small);
        sp.setTransform(QTransform(scale, 0, 0, scale, device.dx() - left, device.dy() - top));
        const QRectF smallRect = rect.adjusted(0, 0, -spareX / scale, -spareY / scale);
        paintLayers(sp, smallRect, radius);
    }

    // Nine pieces: corners as they are, edges and middle stretched.
    const int cols[3][2] = {{0, cornerPx}, {cornerPx, 1}, {cornerPx + 1, cornerPx}};
    const int destX[3][2] = {{left, cornerPx}, {left + cornerPx, 1 + spareX}, {right - cornerPx, cornerPx}};
    const int destY[3][2] = {{top, cornerPx}, {top + cornerPx, 1 + spareY}, {bottom - cornerPx, cornerPx}};
    const QTransform back = device.inverted();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect source(cols[col][0], cols[row][0], cols[col][1], cols[row][1]);
            const QRectF target = back.mapRect(QRectF(destX[col][0], destY[row][0], destX[col][1], destY[row][1]));
            painter.drawImage(target, small, source);
        }
    }
    painter.restore();
}

qreal DesktopShadow::reach() const
{
    return std::max<qreal>(0.0, blur * 0.5 + spread + std::max(std::abs(offset.x()), std::abs(offset.y())));
}
