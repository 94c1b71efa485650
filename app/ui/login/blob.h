#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

// A soft circle of the brand panel: a disc in one colour, blurred with a
// Gaussian blur, drawn as a radial gradient that follows the blurred disc's
// profile.
class Blob {
public:
    static constexpr qreal kDiameter = 384;
    static constexpr qreal kSigma = 64;

    explicit Blob(QColor color) : color_(color) {}

    // Draws the blurred disc of kDiameter centred at `centre`.
    void paint(QPainter& painter, const QPointF& centre) const;

    // How much of the colour the blurred disc (`radius`, blur `sigma`) keeps
    // at `distance` from its centre: 0 to 1.
    static qreal coverage(qreal distance, qreal radius, qreal sigma);

private:
    QColor color_;
};
