#include "ui/base/input/field_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Draws on a 24 x 24 canvas scaled to `size`, at 1x and 2x.
QIcon draw(int size, const std::function<void(QPainter&)>& paint)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 24.0, size / 24.0);
        paint(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPen stroke(const QColor& color)
{
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

QIcon FieldGlyphs::eye(bool open, const QColor& color, int size)
{
    return draw(size, [&](QPainter& p) {
        p.setPen(stroke(color));
        QPainterPath outline;
        outline.moveTo(2, 12);
        outline.cubicTo(5, 6, 9, 4.5, 12, 4.5);
        outline.cubicTo(15, 4.5, 19, 6, 22, 12);
        outline.cubicTo(19, 18, 15, 19.5, 12, 19.5);
        outline.cubicTo(9, 19.5, 5, 18, 2, 12);
        p.drawPath(outline);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (!open) p.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}

QIcon FieldGlyphs::dropDownArrow(const QColor& color, int size)
{
    return draw(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath arrow;
        arrow.moveTo(7, 10);
        arrow.lineTo(17, 10);
        arrow.lineTo(12, 15);
        arrow.closeSubpath();
        p.drawPath(arrow);
    });
}

QIcon FieldGlyphs::search(const QColor& color, int size)
{
    return draw(size, [&](QPainter& p) {
        p.setPen(stroke(color));
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
    });
}

QIcon FieldGlyphs::clear(const QColor& color, int size)
{
    return draw(size, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        QPen cross(Qt::white, 2);
        cross.setCapStyle(Qt::RoundCap);
        p.setPen(cross);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
    });
}
