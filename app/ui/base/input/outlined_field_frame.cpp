#include "ui/base/input/outlined_field_frame.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_rounded_card.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kLabelGapPadding = 4;
constexpr qreal kRingOffset = 2;
constexpr qreal kRingWidth = 3;
constexpr qreal kFloatingScale = 0.85;
} // namespace

OutlinedFieldFrame::OutlinedFieldFrame(const QString& label, const Metrics& metrics, QWidget* parent)
    : QWidget(parent), label_(label), metrics_(metrics)
{
    const int ring = metrics_.focusRing ? static_cast<int>(kRingOffset + kRingWidth / 2 + 0.5) : 1;
    setContentsMargins(metrics_.padH + ring, topInset() + metrics_.padV, metrics_.padH + ring, metrics_.padV + ring);
}

QFont OutlinedFieldFrame::labelFont() const
{
    return KitFont::font(font(), 13);
}

int OutlinedFieldFrame::topInset() const
{
    const QFont small = KitFont::font(font(), 13 * kFloatingScale);
    const int ring = metrics_.focusRing ? static_cast<int>(kRingOffset + kRingWidth / 2 + 0.5) : 1;
    return std::max(ring, static_cast<int>(QFontMetricsF(small).height() / 2 + 0.5));
}

void OutlinedFieldFrame::setLabel(const QString& label)
{
    label_ = label;
    update();
}

void OutlinedFieldFrame::setFocused(bool focused)
{
    if (focused_ == focused) return;
    focused_ = focused;
    update();
}

void OutlinedFieldFrame::setHasError(bool hasError)
{
    if (hasError_ == hasError) return;
    hasError_ = hasError;
    update();
}

void OutlinedFieldFrame::setLabelIndent(int indent)
{
    labelIndent_ = indent;
    update();
}

void OutlinedFieldFrame::setFloating(bool floating)
{
    if (floating_ == floating) return;
    floating_ = floating;
    update();
}

QColor OutlinedFieldFrame::labelColor() const
{
    const auto& colors = QuorvixColorsX::colors(this);
    if (hasError_) return colors.error;
    if (focused_) return colors.primary;
    return colors.textSecondary;
}

QColor OutlinedFieldFrame::outlineColor() const
{
    const auto& colors = QuorvixColorsX::colors(this);
    if (hasError_) return colors.error;
    if (focused_) return colors.primary;
    return colors.border;
}

qreal OutlinedFieldFrame::outlineWidth() const
{
    if (hasError_) return focused_ ? metrics_.focusedErrorWidth : metrics_.errorWidth;
    return focused_ ? metrics_.focusedWidth : metrics_.normalWidth;
}

QRectF OutlinedFieldFrame::boxRect() const
{
    const qreal ring = metrics_.focusRing ? kRingOffset + kRingWidth / 2 : 0.5;
    return QRectF(rect()).adjusted(ring, topInset(), -ring, -ring);
}

void OutlinedFieldFrame::paintEvent(QPaintEvent*)
{
    const auto& colors = QuorvixColorsX::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    DesktopRoundedCard::paint(painter, box, metrics_.radius, colors.barBackground);

    // The floating label interrupts the outline (and the ring) above it.
    const QFont small = KitFont::font(font(), 13 * kFloatingScale);
    const QFontMetricsF smallMetrics(small);
    QRectF gap;
    if (floating_ && !label_.isEmpty()) {
        const qreal textWidth = smallMetrics.horizontalAdvance(label_);
        gap = QRectF(box.left() + metrics_.padH - kLabelGapPadding, 0, textWidth + 2 * kLabelGapPadding, box.top() + kRingOffset + kRingWidth);
    }
    painter.save();
    if (!gap.isNull()) {
        QPainterPath clip;
        clip.addRect(QRectF(rect()));
        QPainterPath hole;
        hole.addRect(gap);
        painter.setClipPath(clip.subtracted(hole));
    }
    const bool ring = metrics_.focusRing && focused_ && !hasError_;
    if (ring) {
        const QRectF grown = box.adjusted(-kRingOffset, -kRingOffset, kRingOffset, kRingOffset);
        painter.setPen(QPen(withOpacity(colors.primary, 16), kRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(grown, metrics_.radius + kRingOffset, metrics_.radius + kRingOffset);
    }
    const qreal width = outlineWidth();
    painter.setPen(QPen(outlineColor(), width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), metrics_.radius, metrics_.radius);
    painter.restore();

    if (label_.isEmpty()) return;
    painter.setPen(labelColor());
    if (floating_) {
        painter.setFont(small);
        painter.drawText(QPointF(box.left() + metrics_.padH, box.top() - smallMetrics.height() / 2 + smallMetrics.ascent()), label_);
    } else {
        const QFont f = labelFont();
        painter.setFont(f);
        const QRectF inner = box.adjusted(metrics_.padH + labelIndent_, 0, -metrics_.padH, 0);
        const QString text = QFontMetricsF(f).elidedText(label_, Qt::ElideRight, inner.width());
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}
