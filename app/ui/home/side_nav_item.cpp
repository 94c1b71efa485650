#include "ui/home/side_nav_item.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_color_transition.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/home/home_nav_badge.h"
#include "utils/plain_text.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr qreal kRadius = 10;
constexpr int kPaddingX = 12;
constexpr int kGap = 10;
} // namespace

SideNavItem::SideNavItem(WebMenuIcon icon, TextFn label, QWidget* parent)
    : QWidget(parent), icon_(icon), label_(std::move(label)), colors_(new DesktopColorTransition(this, kBackgroundMs))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tooltipTimer_.setSingleShot(true);
    connect(&tooltipTimer_, &QTimer::timeout, this, &SideNavItem::showTooltip);
    setAccessibleName(label_());
}

void SideNavItem::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void SideNavItem::setLocked(bool locked)
{
    if (locked_ == locked) return;
    locked_ = locked;
    update();
}

void SideNavItem::setBadgeCount(int count)
{
    if (badgeCount_ == count) return;
    badgeCount_ = count;
    update();
}

void SideNavItem::setCompact(bool compact)
{
    if (compact_ == compact) return;
    compact_ = compact;
    update();
}

void SideNavItem::setCallDot(bool dot)
{
    if (callDot_ == dot) return;
    callDot_ = dot;
    update();
}

void SideNavItem::setTooltip(TextFn text, int delayMs)
{
    tooltip_ = std::move(text);
    tooltipTimer_.setInterval(delayMs);
}

QSize SideNavItem::sizeHint() const
{
    return {compact_ ? 48 : 200, kHeight};
}

void SideNavItem::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QColor background = selected_ ? DesktopUI::alpha(c.primary, 10) : QColor(Qt::transparent);
    if (!selected_ && hovered_) background = DesktopUI::alpha(c.textSecondary, 7);
    const QColor foreground = selected_ ? c.primary : c.textTertiary;
    const QList<QColor> shown = colors_->colorsFor({background, foreground});
    p.setPen(Qt::NoPen);
    p.setBrush(shown[0]);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    const qreal iconX = compact_ ? (width() - kIconSize) / 2.0 : kPaddingX;
    const QRectF iconBox(iconX, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    DesktopGlyph::paintMenuIcon(p, icon_, iconBox, callDot_ ? c.badge : shown[1]);

    if (!compact_) {
        const int weight = selected_ ? 600 : 500;
        p.setFont(DesktopUI::font(13, weight));
        p.setPen(shown[1]);
        const QRectF textBox(iconBox.right() + kGap, 0, width() - iconBox.right() - kGap - kPaddingX, height());
        const QString text = QFontMetricsF(p.font()).elidedText(label_(), Qt::ElideRight, textBox.width());
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }

    const QPointF corner(iconBox.right(), iconBox.top());
    if (callDot_) {
        const qreal dot = 9;
        p.setBrush(c.cardBackground);
        p.drawEllipse(QRectF(corner.x() - dot / 2 - 1.5, corner.y() - dot / 2 - 1.5, dot + 3, dot + 3));
        p.setBrush(c.badge);
        p.drawEllipse(QRectF(corner.x() - dot / 2, corner.y() - dot / 2, dot, dot));
    }
    if (locked_) {
        HomeNavBadge::paintLock(p, corner + QPointF(1, 0), 10, c.warning);
    } else if (badgeCount_ > 0) {
        HomeNavBadge::paint(p, corner + QPointF(2, 0), badgeCount_,
                            {10.5, c.badge, c.cardBackground, 1.5, 18});
    }
}

void SideNavItem::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    if (tooltip_ && !tooltip_().isEmpty()) tooltipTimer_.start();
    QWidget::enterEvent(event);
}

void SideNavItem::leaveEvent(QEvent* event)
{
    hovered_ = false;
    pressed_ = false;
    tooltipTimer_.stop();
    QToolTip::hideText();
    update();
    QWidget::leaveEvent(event);
}

void SideNavItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) pressed_ = true;
    tooltipTimer_.stop();
    QToolTip::hideText();
    event->accept();
}

void SideNavItem::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

void SideNavItem::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(label_());
        update();
    }
    QWidget::changeEvent(event);
}

void SideNavItem::showTooltip()
{
    const QString text = tooltipText();
    if (text.isEmpty() || !underMouse()) return;
    QToolTip::showText(mapToGlobal(QPoint(width() + 6, height() / 2)), PlainText::toolTip(text), this);
}
