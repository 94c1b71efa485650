/*
 * Strokes a field's outline and, outside it, an optional focus ring, shifting each path by half
 * its pen width because a pen is centred on its path.
 */
#include "ui/login/ring_border.h"

#include <QPainter>
#include <QPen>

RingBorder::RingBorder(qreal radius, Side side, qreal gapPadding, bool ring)
    : radius_(radius), side_(std::move(side)), gapPadding_(gapPadding), ring_(ring)
{
}

QColor RingBorder::ringColor() const
{
    QColor c = side_.color;
    // Scales the side's own alpha: a half-transparent side gives a ring at 15 %.
    c.setAlphaF(c.alphaF() * kRingOpacity / 100.0);
    return c;
}

void RingBorder::paint(QPainter& painter, const QRectF& field) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (ring_) {
        // 2 + 1.5 = 3.5, so the ring covers 2 to 5 outside the field.
        const qreal grow = kRingOffset + kRingWidth / 2;
        painter.setPen(QPen(ringColor(), kRingWidth));
        const qreal r = radius_ + kRingOffset;
        painter.drawRoundedRect(field.adjusted(-grow, -grow, grow, grow), r + kRingWidth / 2, r + kRingWidth / 2);
    }
    const qreal inset = side_.width / 2;
    painter.setPen(QPen(side_.color, side_.width));
    painter.drawRoundedRect(field.adjusted(inset, inset, -inset, -inset), radius_ - inset, radius_ - inset);
    painter.restore();
}
