#include "ui/login/blob.h"

#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kStops = 24;

// The profile of the blurred disc at kStops distances out to where it fades.
const std::array<qreal, kStops + 1>& profile()
{
    static const std::array<qreal, kStops + 1> values = [] {
        std::array<qreal, kStops + 1> v{};
        const qreal radius = Blob::kDiameter / 2;
        const qreal extent = radius + 3 * Blob::kSigma;
        for (int i = 0; i <= kStops; ++i) v[i] = Blob::coverage(extent * i / kStops, radius, Blob::kSigma);
        return v;
    }();
    return values;
}

}  // namespace

qreal Blob::coverage(qreal distance, qreal radius, qreal sigma)
{
    // The disc convolved with the Gaussian, summed over the disc in polar steps.
    constexpr int kRadial = 48;
    constexpr int kAngular = 64;
    const qreal twoSigma2 = 2 * sigma * sigma;
    const qreal dRho = radius / kRadial;
    const qreal dTheta = 2 * std::numbers::pi / kAngular;
    qreal sum = 0;
    for (int i = 0; i < kRadial; ++i) {
        const qreal rho = (i + 0.5) * dRho;
        for (int j = 0; j < kAngular; ++j) {
            const qreal theta = (j + 0.5) * dTheta;
            const qreal d2 = distance * distance + rho * rho - 2 * distance * rho * std::cos(theta);
            sum += std::exp(-d2 / twoSigma2) * rho;
        }
    }
    return std::clamp(sum * dRho * dTheta / (std::numbers::pi * twoSigma2), 0.0, 1.0);
}

void Blob::paint(QPainter& painter, const QPointF& centre) const
{
    const qreal extent = kDiameter / 2 + 3 * kSigma;
    QRadialGradient gradient(centre, extent);
    const auto& values = profile();
    for (int i = 0; i <= kStops; ++i) {
        QColor c = color_;
        c.setAlphaF(color_.alphaF() * values[i]);
        gradient.setColorAt(static_cast<qreal>(i) / kStops, c);
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, extent, extent);
    painter.restore();
}
