#include "ui/login/blob.h"
#include "ui/login/phone_wave.h"
#include "ui/login/wave_painter.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <cmath>

// A ring grows and fades over three quarters of the period after its phase
// and stays invisible for the last quarter.
TEST(WavePainterTest, RingProgressRadiusAndOpacity)
{
    struct Case {
        qreal progress;
        qreal phase;
        qreal own;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0.375, 0, 0.5}, Case{0.75, 0, 1}, Case{0.9, 0, 1}, Case{0.3, 0.3, 0},
                          Case{0.2, 0.6, 0.8}, Case{0.6, 0.6, 0}}) {
        EXPECT_NEAR(WavePainter::ringProgress(c.progress, c.phase), c.own, 1e-9) << c.progress << " " << c.phase;
    }
    const WavePainter::Ring ring{30, 2, 0};
    EXPECT_DOUBLE_EQ(WavePainter::ringRadius(ring, 0), 30);
    EXPECT_DOUBLE_EQ(WavePainter::ringRadius(ring, 0.5), 30 * (1 + 0.6 * 0.75));
    EXPECT_DOUBLE_EQ(WavePainter::ringRadius(ring, 1), 48);
    EXPECT_DOUBLE_EQ(WavePainter::ringOpacity(1), 0);
    EXPECT_FALSE(WavePainter(0.25).shouldRepaint(WavePainter(0.25)));
    EXPECT_TRUE(WavePainter(0.26).shouldRepaint(WavePainter(0.25)));
}

TEST(PhoneWaveTest, RunsWhileShownAndStopsWhenHidden)
{
    QWidget host;
    auto* wave = new PhoneWave(&host);
    EXPECT_EQ(wave->size(), QSize(192, 192));
    EXPECT_TRUE(wave->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(wave->running());
    host.show();
    EXPECT_TRUE(wave->running());
    EXPECT_TRUE(waitUntil([&] { return wave->progress() > 0; }));
    host.hide();
    EXPECT_FALSE(wave->running());
}

// The blurred disc: nearly full at its centre (1 - e^(-R²/2σ²) exactly),
// a little under half at its edge (the disc is curved), fading to nothing
// three sigmas beyond it.
TEST(BlobTest, CoverageFollowsTheBlurredDisc)
{
    const qreal r = Blob::kDiameter / 2;
    const qreal s = Blob::kSigma;
    EXPECT_NEAR(Blob::coverage(0, r, s), 1 - std::exp(-r * r / (2 * s * s)), 2e-3);
    EXPECT_GT(Blob::coverage(r, r, s), 0.35);
    EXPECT_LT(Blob::coverage(r, r, s), 0.5);
    EXPECT_LT(Blob::coverage(r + 3 * s, r, s), 0.01);
    qreal last = 2;
    for (qreal d = 0; d <= r + 3 * s; d += 16) {
        const qreal c = Blob::coverage(d, r, s);
        EXPECT_LT(c, last) << d;
        last = c;
    }
}
