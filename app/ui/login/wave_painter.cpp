/*
 * Draws one frame of the wave from a single progress value. For each ring, paint() derives the
 * ring's own progress from its phase, and from that its opacity and radius; the phone is then
 * drawn over the rings and does not move.
 */
#include "ui/login/wave_painter.h"

#include "ui/login/login_palette.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

qreal WavePainter::ringProgress(qreal progress, qreal phase)
{
    // fmod keeps the sign of its first operand: progress 0.1 with phase 0.3 gives -0.2, which
    // wraps to 0.8 and is clamped to 1, an invisible ring.
    qreal shifted = std::fmod(progress - phase, 1.0);
    if (shifted < 0) shifted += 1.0;
    return std::clamp(shifted / 0.75, 0.0, 1.0);
}

qreal WavePainter::ringRadius(const Ring& ring, qreal ownProgress)
{
    // Fast at first, then slowing: at 0.5 the eased value is 0.75, so radius 30 has become 43.5.
    const qreal eased = 1.0 - (1.0 - ownProgress) * (1.0 - ownProgress);
    return ring.radius * (1.0 + 0.6 * eased);
}

void WavePainter::paint(QPainter& painter, qreal width) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale too.
    painter.scale(width / kDesignSize, width / kDesignSize);
    const QPointF centre(100, 100);
    painter.setBrush(Qt::NoBrush);
    for (const Ring& ring : kRings) {
        const qreal f = ringProgress(progress_, ring.phase);
        QColor c(Qt::white);
        c.setAlphaF(ringOpacity(f));
        painter.setPen(QPen(c, ring.stroke));
        const qreal r = ringRadius(ring, f);
        painter.drawEllipse(centre, r, r);
    }
    // The phone: a soft square, its screen and three lines on it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(LoginPalette::withAlpha(Qt::white, 15));
    painter.drawRoundedRect(QRectF(82, 82, 36, 36), 8, 8);
    painter.setBrush(LoginPalette::withAlpha(Qt::white, 80));
    painter.drawRoundedRect(QRectF(92, 88, 16, 24), 2, 2);
    QPen line(LoginPalette::brandStart(), 1.5);
    line.setCapStyle(Qt::RoundCap);
    painter.setPen(line);
    painter.drawLine(QPointF(98, 94), QPointF(102, 94));
    painter.drawLine(QPointF(96.5, 98), QPointF(103.5, 98));
    painter.drawLine(QPointF(95, 102), QPointF(105, 102));
    painter.restore();
}
