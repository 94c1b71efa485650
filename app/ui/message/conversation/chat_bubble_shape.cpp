/*
 * Turns an area into a bubble outline and paints it together with its shadow. bubbleRect() takes
 * the tail strip off one side, bubblePath() runs a clockwise outline round what remains, and
 * paint() fills that outline three times, from the faint shadow edge up to the bubble's own
 * colour. The geometry depends on the arguments alone; paint() supplies the colour, side and tail
 * kept in the object.
 */
#include "ui/message/conversation/chat_bubble_shape.h"

#include <QPainter>

#include <algorithm>

QRectF SpecialChatBubbleOne::bubbleRect(const QRectF& area, bool isSender)
{
    return isSender ? QRectF(area.left(), area.top(), std::max<qreal>(0, area.width() - kTailAllowance), area.height())
                    : QRectF(area.left() + kTailAllowance, area.top(),
                             std::max<qreal>(0, area.width() - kTailAllowance), area.height());
}

QPainterPath SpecialChatBubbleOne::bubblePath(const QRectF& area, bool isSender, bool tail)
{
    const QRectF r = bubbleRect(area, isSender);
    // Radii clamped so that small bubbles stay convex.
    const qreal round = std::min({kRadius, r.width() / 2, r.height() / 2});
    // A radius of 0 skips the arc below, so the two straight lines meet in a square corner. An
    // ordinary corner in a 60 x 20 area gets min(14, 50 / 2, 20 / 2) = 10.
    const qreal topLeft = tail && !isSender ? 0 : round;
    const qreal topRight = tail && isSender ? 0 : round;
    const qreal bottom = round;
    QPainterPath path;
    path.moveTo(r.left() + topLeft, r.top());
    path.lineTo(r.right() - topRight, r.top());
    if (topRight > 0) path.arcTo(QRectF(r.right() - 2 * topRight, r.top(), 2 * topRight, 2 * topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    if (bottom > 0) path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    if (bottom > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(r.left(), r.top() + topLeft);
    if (topLeft > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * topLeft, 2 * topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

QColor SpecialChatBubbleOne::shadowColor()
{
    QColor c(0x0C, 0x1C, 0x34);
    c.setAlphaF(0.09);
    return c;
}

void SpecialChatBubbleOne::paint(QPainter& painter, const QRectF& area) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A blur this small only softens the edge: the shadow shape a little
    // wider at half strength, then the shape itself.
    const QPainterPath shape = bubblePath(area, isSender_, tail_);
    QColor soft = shadowColor();
    soft.setAlphaF(shadowColor().alphaF() / 2);
    painter.setBrush(soft);
    // The area grows by 0.6 on each side and moves 1 px down: its top shifts by 0.4 and its bottom
    // by 1.6.
    painter.drawPath(bubblePath(area.adjusted(-kShadowSigma, 1 - kShadowSigma, kShadowSigma, 1 + kShadowSigma),
                                isSender_, tail_));
    painter.setBrush(shadowColor());
    painter.drawPath(shape.translated(0, 1));
    painter.setBrush(color_);
    painter.drawPath(shape);
    painter.restore();
}
