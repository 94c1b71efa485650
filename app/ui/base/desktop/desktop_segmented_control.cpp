#include "ui/base/desktop/desktop_segmented_control.h"

#include "ui/base/desktop/desktop_color_transition.h"
#include "ui/base/desktop/desktop_shadow.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kTrackPadding = 2;
constexpr int kSegmentPadding = 14;
}  // namespace

DesktopSegmentedControl::DesktopSegmentedControl(const QStringList& labels, int selectedIndex,
                                                 std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), labels_(labels), selected_(selectedIndex), onChanged_(std::move(onChanged))
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    transition_ = new DesktopColorTransition(this, 150);
}

void DesktopSegmentedControl::setSelectedIndex(int index)
{
    if (index == selected_) return;
    selected_ = index;
    updateGeometry();
    update();
}

QFont DesktopSegmentedControl::segmentFont(bool selected) const
{
    return DesktopUI::font(13, selected ? 600 : 400);
}

QList<QRect> DesktopSegmentedControl::segmentRects() const
{
    QList<QRect> rects;
    int x = kTrackPadding;
    for (int i = 0; i < labels_.size(); ++i) {
        const int w = QFontMetrics(segmentFont(i == selected_)).horizontalAdvance(labels_[i]) + 2 * kSegmentPadding;
        rects.append(QRect(x, kTrackPadding, w, kHeight - 2 * kTrackPadding));
        x += w;
    }
    return rects;
}

QSize DesktopSegmentedControl::sizeHint() const
{
    const QList<QRect> rects = segmentRects();
    const int right = rects.isEmpty() ? kTrackPadding : rects.last().right() + 1;
    return {right + kTrackPadding, kHeight};
}

void DesktopSegmentedControl::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DesktopUI::alpha(c.border, 35));
    p.drawRoundedRect(QRectF(0, 0, sizeHint().width(), kHeight), 9, 9);

    const QList<QRect> rects = segmentRects();
    // A new selection fades in over 150 ms: per segment its fill, its shadow
    // and its label colour.
    QList<QColor> target;
    for (int i = 0; i < rects.size(); ++i) {
        const bool selected = i == selected_;
        target << (selected ? c.fieldBackground : QColor(Qt::transparent))
               << (selected ? QColor(0, 0, 0, 46) : QColor(0, 0, 0, 0))
               << (selected ? c.textPrimary : c.textSecondary);
    }
    const QList<QColor> shown = transition_->colorsFor(target);
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF r(rects[i]);
        DesktopShadow{shown[3 * i + 1], 2, 0, QPointF(0, 1)}.paint(p, r, 7);
        p.setPen(Qt::NoPen);
        p.setBrush(shown[3 * i]);
        p.drawRoundedRect(r, 7, 7);
        p.setFont(segmentFont(i == selected_));
        p.setPen(shown[3 * i + 2]);
        p.drawText(r, Qt::AlignCenter, labels_[i]);
    }
}

void DesktopSegmentedControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QList<QRect> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(event->position().toPoint())) {
            if (onChanged_) onChanged_(i);
            return;
        }
    }
}

void DesktopSegmentedControl::mouseMoveEvent(QMouseEvent* event)
{
    bool over = false;
    for (const QRect& r : segmentRects()) over = over || r.contains(event->position().toPoint());
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
