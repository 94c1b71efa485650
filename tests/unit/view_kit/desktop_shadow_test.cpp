#include "ui/base/desktop/desktop_shadow.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>

// A large shadow is drawn from a small copy cut into nine pieces. Wherever it
// is drawn (position, scale, corner, blur, spread, background), it must look
// like every layer filled over the whole area.

namespace {

struct Case {
    const char* name;
    DesktopShadow shadow;
    QRectF rect;
    qreal radius;
    qreal scale;         // device pixels per logical pixel
    QPointF shift;       // painter translation
    QColor background;   // transparent: an empty picture
};

const QColor kInk(0x0C, 0x1C, 0x34);

QColor alpha(QColor c, int percent)
{
    c.setAlpha(percent * 255 / 100);
    return c;
}

const Case kCases[] = {
    {"content_card_wide_blur_negative_spread", {alpha(kInk, 10), 26, -18, QPointF(0, 10)}, QRectF(16, 0, 900, 600), 16, 1,
     QPointF(0, 0), Qt::white},
    {"content_card_thin_edge", {alpha(kInk, 4), 2, 0, QPointF(0, 1)}, QRectF(16, 0, 900, 600), 16, 1, QPointF(0, 0),
     Qt::white},
    {"content_card_hidpi_dark", {alpha(kInk, 10), 26, -18, QPointF(0, 10)}, QRectF(16, 0, 400, 300), 16, 2,
     QPointF(5, 3), QColor(0x40, 0x44, 0x4C)},
    {"sheet_shadow_on_nothing", {QColor(0, 0, 0, 70), 38, 0, QPointF(0, 11)}, QRectF(60, 40, 540, 500), 14, 1,
     QPointF(0, 0), Qt::transparent},
    {"dialog_half_pixel_position", {QColor(0, 0, 0, 80), 30, -2, QPointF(0, 10)}, QRectF(40.5, 30.5, 300, 200), 14, 1,
     QPointF(2, 0), QColor(200, 220, 240)},
    {"odd_blur_hidpi", {QColor(0, 0, 0, 46), 23, 0, QPointF(0, 8)}, QRectF(30, 30, 260, 180), 12, 2, QPointF(0, 0),
     Qt::white},
    {"button_glow", {QColor(30, 120, 250, 114), 16, -6, QPointF(0, 6)}, QRectF(20, 20, 200, 44), 10, 1, QPointF(0, 0),
     Qt::white},
    {"square_corners", {QColor(0, 0, 0, 90), 12, 4, QPointF(3, 3)}, QRectF(20, 20, 150, 120), 0, 1, QPointF(0, 0),
     Qt::white},
    // Too small to cut: drawn layer by layer.
    {"small_tile", {alpha(kInk, 45), 10, -4, QPointF(0, 4)}, QRectF(20, 20, 36, 36), 9, 1, QPointF(0, 0), Qt::white},
};

enum class Way { EveryLayer, Sliced, AllLayersAtOnce };

QImage render(const Case& c, Way way, const QTransform& extra = {})
{
    const QRectF bounds = c.rect.adjusted(-80, -80, 80, 80).translated(c.shift);
    const QSize size(int((bounds.right() + 1) * c.scale), int((bounds.bottom() + 1) * c.scale));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.scale);
    image.fill(c.background);
    QPainter p(&image);
    if (way == Way::AllLayersAtOnce) {
        // The layers blended with each other first, then over the picture.
        QImage layers(size, QImage::Format_ARGB32_Premultiplied);
        layers.setDevicePixelRatio(c.scale);
        layers.fill(Qt::transparent);
        QPainter lp(&layers);
        lp.translate(c.shift);
        lp.setTransform(extra, true);
        c.shadow.paintLayers(lp, c.rect, c.radius);
        lp.end();
        p.drawImage(QPointF(0, 0), layers);
        return image;
    }
    p.translate(c.shift);
    p.setTransform(extra, true);
    if (way == Way::Sliced) c.shadow.paint(p, c.rect, c.radius);
    else c.shadow.paintLayers(p, c.rect, c.radius);
    return image;
}

// The largest difference of one channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return worst;
}

} // namespace

TEST(DesktopShadow, SlicedShadowLooksLikeEveryLayerDrawn)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QImage atOnce = render(c, Way::AllLayersAtOnce);
        const QImage sliced = render(c, Way::Sliced);
        ASSERT_EQ(atOnce.size(), sliced.size());
        // Cutting and stretching adds nothing: no seam, no shifted edge.
        EXPECT_LE(largestDifference(atOnce, sliced), 1);
        // Blending the layers with each other before the picture only rounds
        // differently (a few levels in a faint shadow).
        EXPECT_LE(largestDifference(render(c, Way::EveryLayer), sliced), 8);
        // And the shadow is there at all (the comparison is not of two blanks).
        const Case none{c.name, {Qt::transparent, 0, 0, {}}, c.rect, c.radius, c.scale, c.shift, c.background};
        EXPECT_GT(largestDifference(render(none, Way::EveryLayer), sliced), 2);
    }
}

TEST(DesktopShadow, TurnedScaledOrShiftedPaintersGiveTheSamePicture)
{
    const Case c = kCases[0];
    QTransform turned;
    turned.rotate(3);
    for (const QTransform& t : {turned, QTransform::fromScale(1.05, 1.05), QTransform::fromTranslate(0.25, 0),
                                QTransform::fromTranslate(7, 3)}) {
        SCOPED_TRACE(QString::number(int(t.type())).toStdString());
        EXPECT_LE(largestDifference(render(c, Way::Sliced, t), render(c, Way::AllLayersAtOnce, t)), 1);
    }
}
