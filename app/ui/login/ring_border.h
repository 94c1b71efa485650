#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The outline of a sign-in field: a rounded line (its side) and, for the
// focused field, a soft ring around it: 3 wide in the side's colour at 30 %,
// 2 outside the field, with the corner radius 2 larger.
class RingBorder {
public:
    struct Side {
        qreal width = 1;
        QColor color;
        bool operator==(const Side&) const = default;
    };

    static constexpr qreal kRingWidth = 3;
    static constexpr qreal kRingOffset = 2;
    static constexpr int kRingOpacity = 30;

    RingBorder(qreal radius, Side side, qreal gapPadding = 4, bool ring = true);

    // The same border with another side; radius, gap padding and ring stay.
    RingBorder copyWith(Side side) const { return RingBorder(radius_, side, gapPadding_, ring_); }

    qreal radius() const { return radius_; }
    const Side& side() const { return side_; }
    qreal gapPadding() const { return gapPadding_; }
    bool hasRing() const { return ring_; }
    QColor ringColor() const;

    // Draws the ring (when it has one), then the side, around `field`.
    void paint(QPainter& painter, const QRectF& field) const;

private:
    qreal radius_;
    Side side_;
    qreal gapPadding_;
    bool ring_;
};
