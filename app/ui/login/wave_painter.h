#pragma once

#include <QtGlobal>

class QPainter;

// Draws the phone wave at one moment of its animation: three rings that grow
// and fade around a stylised phone, in a 200 x 200 design square scaled to
// the picture's width.
class WavePainter {
public:
    struct Ring {
        qreal radius;
        qreal stroke;
        qreal phase;
    };
    static constexpr Ring kRings[3] = {{30, 2, 0}, {55, 1.5, 0.3}, {80, 1, 0.6}};
    static constexpr qreal kDesignSize = 200;

    // `progress` runs from 0 to 1 over one period.
    explicit WavePainter(qreal progress) : progress_(progress) {}

    qreal progress() const { return progress_; }
    void paint(QPainter& painter, qreal width) const;
    // Whether this moment looks different from `old`'s.
    bool shouldRepaint(const WavePainter& old) const { return old.progress_ != progress_; }

    // A ring's own progress: 0 to 1 over the first three quarters of the
    // period after its phase, then 1 (invisible) for the last quarter.
    static qreal ringProgress(qreal progress, qreal phase);
    // Its radius and opacity at its own progress.
    static qreal ringRadius(const Ring& ring, qreal ownProgress);
    static qreal ringOpacity(qreal ownProgress) { return 1.0 - ownProgress; }

private:
    qreal progress_;
};
