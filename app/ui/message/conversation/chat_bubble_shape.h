#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The painter of a chat bubble: a rounded rectangle (radius 14) with a soft
// shadow 1 px below it, leaving a 10 px strip on the tail side unpainted.
// With `tail`, the top corner on the bubble's own side is square: top-right
// for a sent message, top-left for a received one.
class SpecialChatBubbleOne {
public:
    static constexpr qreal kRadius = 14;
    static constexpr qreal kTailAllowance = 10;
    // The shadow: #0C1C34 at 9 %, 1 px down, blurred (sigma 0.6).
    static constexpr qreal kShadowSigma = 0.6;

    SpecialChatBubbleOne(QColor color, bool isSender, bool tail) : color_(color), isSender_(isSender), tail_(tail) {}

    // The painted rectangle of an area: sender from x 0 to W - 10, receiver
    // from 10 to W; the whole height.
    static QRectF bubbleRect(const QRectF& area, bool isSender);
    // The outline of the bubble in `area`.
    static QPainterPath bubblePath(const QRectF& area, bool isSender, bool tail);
    static QColor shadowColor();

    void paint(QPainter& painter, const QRectF& area) const;

    QColor color() const { return color_; }
    bool isSender() const { return isSender_; }
    bool tail() const { return tail_; }

private:
    QColor color_;
    bool isSender_;
    bool tail_;
};
