#include "ui/home/home_bottom_bar.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_color_transition.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/home/home_nav_badge.h"
#include "ui/home/home_tab.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

HomeBottomBar::HomeBottomBar(QWidget* parent) : QWidget(parent), colors_(new DesktopColorTransition(this, kPillMs))
{
    setObjectName(QStringLiteral("HomeBottomBar"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
}

void HomeBottomBar::setCurrentIndex(int slot)
{
    current_ = slot;
    update();
}

void HomeBottomBar::setSlotEnabled(int slot, bool enabled)
{
    enabled_.at(slot) = enabled;
    update();
}

void HomeBottomBar::setUnreadCount(int count)
{
    unread_ = count;
    update();
}

void HomeBottomBar::setSettingsBadge(int count)
{
    settingsBadge_ = count;
    update();
}

QSize HomeBottomBar::sizeHint() const
{
    return {360, kHeight};
}

QRect HomeBottomBar::entryRect(int position) const
{
    const int count = static_cast<int>(kSlots.size());
    const int left = width() * position / count;
    const int right = width() * (position + 1) / count;
    return {left, 1, right - left, height() - 1};
}

void HomeBottomBar::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), c.barBackground);
    p.fillRect(QRect(0, 0, width(), 1), c.border);

    QList<QColor> targets;
    for (int slot : kSlots) targets << (slot == current_ ? DesktopUI::alpha(c.primary, 14) : QColor(Qt::transparent));
    for (int slot : kSlots) targets << (slot == current_ ? c.primary : c.textTertiary);
    const QList<QColor> shown = colors_->colorsFor(targets);

    const QFont labelFont = DesktopUI::font(11, 600);
    const qreal labelHeight = QFontMetricsF(labelFont).height();
    const qreal blockHeight = 28 + 4 + labelHeight;
    for (int position = 0; position < static_cast<int>(kSlots.size()); ++position) {
        const int slot = kSlots[position];
        const QRect area = entryRect(position);
        const qreal top = area.top() + (area.height() - blockHeight) / 2;
        const QRectF pill(area.center().x() - 27.0, top, 54, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(shown[position]);
        p.drawRoundedRect(pill, 14, 14);
        const QColor foreground = shown[position + static_cast<int>(kSlots.size())];
        const QRectF icon(pill.center().x() - 10, pill.center().y() - 10, 20, 20);
        DesktopGlyph::paintMenuIcon(p, HomeTabs::icon(slot), icon, foreground);
        p.setFont(labelFont);
        p.setPen(foreground);
        p.drawText(QRectF(area.left() + 2, pill.bottom() + 4, area.width() - 4, labelHeight),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   QFontMetricsF(labelFont).elidedText(HomeTabs::label(slot), Qt::ElideRight, area.width() - 4));
        const QPointF corner(icon.right(), icon.top());
        if (!enabled_.at(slot)) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.cardBackground);
            p.drawEllipse(corner, 7, 7);
            HomeNavBadge::paintLock(p, corner, 9, c.warning);
            continue;
        }
        const int badge = slot == static_cast<int>(HomeTab::messages)   ? unread_
                          : slot == static_cast<int>(HomeTab::settings) ? settingsBadge_
                                                                         : 0;
        HomeNavBadge::paint(p, corner + QPointF(2, 0), badge, {9, c.warning, c.cardBackground, 1.2, 14});
    }
}

void HomeBottomBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    for (int position = 0; position < static_cast<int>(kSlots.size()); ++position)
        if (entryRect(position).contains(event->position().toPoint())) emit pageSelected(kSlots[position]);
}

void HomeBottomBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) update();
    QWidget::changeEvent(event);
}
