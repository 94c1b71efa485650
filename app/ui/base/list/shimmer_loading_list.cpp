#include "ui/base/list/shimmer_loading_list.h"

#include "ui/base/kit_color.h"
#include "res/theme/quorvix_colors_x.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadH = 15;
constexpr int kPadV = 10;
constexpr int kRowPadV = 12;
constexpr int kGapAfterLeading = 14;
constexpr int kFirstBarHeight = 12;
constexpr int kBarGap = 8;
constexpr int kSecondBarHeight = 9;
constexpr int kTrailingGap = 12;
constexpr int kBlockWidth = 34;
constexpr int kBlockHeight = 10;
constexpr int kBarRadius = 6;
} // namespace

class ShimmerLoadingList::Content : public QWidget {
public:
    Content(ShimmerLoadingList* list, int topPadding) : list_(list), topPadding_(topPadding)
    {
    }

    int rowHeight() const
    {
        const int text = kFirstBarHeight + kBarGap + kSecondBarHeight;
        return std::max(list_->circleSize(), text) + 2 * kRowPadV;
    }

    QSize sizeHint() const override
    {
        return {200, topPadding_ + 2 * kPadV + kRowCount * rowHeight() + (kRowCount - 1)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& colors = QuorvixColorsX::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One gradient across the whole list: base, base, highlight, base,
        // base, its band moved from left to right once per sweep.
        const qreal phase = list_->sweepPhase();
        const qreal span = width();
        const qreal shift = (phase * 2 - 1) * span;
        QLinearGradient shimmer(QPointF(shift, 0), QPointF(shift + span, span * 0.25));
        const QColor base = colors.barBackground;
        const QColor light = colors.fieldBackground;
        shimmer.setStops({{0, base}, {0.35, base}, {0.5, light}, {0.65, base}, {1, base}});
        const QColor shape = colors.divider;

        const int size = list_->circleSize();
        int y = topPadding_ + kPadV;
        const int left = kPadH;
        const int right = width() - kPadH;
        for (int i = 0; i < kRowCount; ++i) {
            const int top = y + kRowPadV;
            const int innerHeight = rowHeight() - 2 * kRowPadV;
            QPainterPath shapes;
            const QRectF leading(left, top + (innerHeight - size) / 2.0, size, size);
            if (list_->circle()) shapes.addEllipse(leading);
            else shapes.addRoundedRect(leading, 12, 12);
            const qreal columnLeft = left + size + kGapAfterLeading;
            const qreal blockLeft = right - kBlockWidth;
            const qreal columnWidth = std::max<qreal>(0, blockLeft - kTrailingGap - columnLeft);
            const Row fractions = rowFractions(i);
            const qreal textTop = top + (innerHeight - (kFirstBarHeight + kBarGap + kSecondBarHeight)) / 2.0;
            shapes.addRoundedRect(QRectF(columnLeft, textTop, columnWidth * fractions.firstBar, kFirstBarHeight), kBarRadius, kBarRadius);
            shapes.addRoundedRect(QRectF(columnLeft, textTop + kFirstBarHeight + kBarGap, columnWidth * fractions.secondBar, kSecondBarHeight),
                                  kBarRadius, kBarRadius);
            shapes.addRoundedRect(QRectF(blockLeft, top + (innerHeight - kBlockHeight) / 2.0, kBlockWidth, kBlockHeight), kBarRadius, kBarRadius);
            painter.fillPath(shapes, shape);
            // The shimmer plays over the shapes.
            painter.save();
            painter.setClipPath(shapes);
            painter.setOpacity(0.6);
            painter.fillRect(rect(), shimmer);
            painter.restore();
            y += rowHeight();
            if (i < kRowCount - 1) {
                painter.fillRect(QRectF(left + list_->dividerIndent(), y, std::max(0, right - left - list_->dividerIndent()), 1),
                                 withOpacity(colors.divider, 50));
                y += 1;
            }
        }
    }

private:
    ShimmerLoadingList* list_;
    int topPadding_;
};

ShimmerLoadingList::ShimmerLoadingList(BehaviorSubject<bool>& loading, int topPadding, QWidget* parent, bool circle,
                                       int circleSize)
    : QScrollArea(parent), circle_(circle), circleSize_(circleSize)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setWidget(new Content(this, topPadding));
    // A scroll area fills its widget's background; the rows lie over the
    // views above their top padding (a search bar), which stay visible.
    widget()->setAutoFillBackground(false);
    clock_.start();
    frame_.setInterval(33);
    connect(&frame_, &QTimer::timeout, widget(), qOverload<>(&QWidget::update));
    setVisible(false);
    subscription_ = loading.listen([this](const bool& value) {
        setVisible(value);
        if (value) frame_.start();
        else frame_.stop();
    });
}

ShimmerLoadingList::Row ShimmerLoadingList::rowFractions(int index)
{
    static constexpr Row table[6] = {{0.55, 0.8}, {0.68, 0.62}, {0.46, 0.88}, {0.62, 0.7}, {0.52, 0.76}, {0.6, 0.66}};
    return table[((index % 6) + 6) % 6];
}

qreal ShimmerLoadingList::sweepPhase() const
{
    return static_cast<qreal>(clock_.elapsed() % kSweepMs) / kSweepMs;
}
