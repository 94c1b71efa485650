#include "ui/home/home_bottom_bar.h"

#include "res/strings/custom_localizations_delegate.h"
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

#include <iterator>

namespace {

// The label sizes, largest first: a label that does not fit its entry at
// one size tries the next before it is cut.
constexpr qreal kLabelSizes[] = {11, 10, 9.5};

} // namespace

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

void HomeBottomBar::setSoftphone(bool inFront, bool inCall)
{
    softphoneInFront_ = inFront;
    inCall_ = inCall;
    update();
}

int HomeBottomBar::positionOf(int entry)
{
    for (int position = 0; position < static_cast<int>(kEntries.size()); ++position)
        if (kEntries[position] == entry) return position;
    return -1;
}

QSize HomeBottomBar::sizeHint() const
{
    return {360, kHeight};
}

QRect HomeBottomBar::entryRect(int position) const
{
    const int count = static_cast<int>(kEntries.size());
    const int left = width() * position / count;
    const int right = width() * (position + 1) / count;
    return {left, 1, right - left, height() - 1};
}

bool HomeBottomBar::isSelected(int entry) const
{
    if (entry == kPhone) return softphoneInFront_;
    return !softphoneInFront_ && entry == current_;
}

QString HomeBottomBar::label(int entry) const
{
    return entry == kPhone ? CustomLocalizationsDelegate::stringsBase->softphoneTitle() : HomeTabs::label(entry);
}

QFont HomeBottomBar::labelFont(int position) const
{
    const qreal width = entryRect(position).width() - 4;
    const QString text = label(kEntries.at(position));
    for (qreal size : kLabelSizes) {
        const QFont font = DesktopUI::font(size, 600);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width) return font;
    }
    return DesktopUI::font(kLabelSizes[std::size(kLabelSizes) - 1], 600);
}

QString HomeBottomBar::shownLabel(int position) const
{
    const int width = entryRect(position).width() - 4;
    return QFontMetricsF(labelFont(position)).elidedText(label(kEntries.at(position)), Qt::ElideRight, width);
}

void HomeBottomBar::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), c.barBackground);
    p.fillRect(QRect(0, 0, width(), 1), c.border);

    const int count = static_cast<int>(kEntries.size());
    QList<QColor> targets;
    for (int entry : kEntries) targets << (isSelected(entry) ? DesktopUI::alpha(c.primary, 14) : QColor(Qt::transparent));
    for (int entry : kEntries) targets << (isSelected(entry) ? c.primary : c.textTertiary);
    const QList<QColor> shown = colors_->colorsFor(targets);

    const qreal labelHeight = QFontMetricsF(DesktopUI::font(kLabelSizes[0], 600)).height();
    const qreal blockHeight = 28 + 4 + labelHeight;
    for (int position = 0; position < count; ++position) {
        const int entry = kEntries[position];
        const QRect area = entryRect(position);
        const qreal top = area.top() + (area.height() - blockHeight) / 2;
        const QRectF pill(area.center().x() - 27.0, top, 54, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(shown[position]);
        p.drawRoundedRect(pill, 14, 14);
        const QColor foreground = shown[position + count];
        const QRectF icon(pill.center().x() - 10, pill.center().y() - 10, 20, 20);
        DesktopGlyph::paintMenuIcon(p, entry == kPhone ? WebMenuIcon::phone : HomeTabs::icon(entry), icon,
                                    entry == kPhone && hasCallDot() ? c.badge : foreground);
        p.setFont(labelFont(position));
        p.setPen(foreground);
        p.drawText(QRectF(area.left() + 2, pill.bottom() + 4, area.width() - 4, labelHeight),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shownLabel(position));
        const QPointF corner(icon.right(), icon.top());
        if (entry == kPhone) {
            if (!hasCallDot()) continue;
            const qreal dot = 9;
            p.setPen(Qt::NoPen);
            p.setBrush(c.cardBackground);
            p.drawEllipse(corner, dot / 2 + 1.5, dot / 2 + 1.5);
            p.setBrush(c.badge);
            p.drawEllipse(corner, dot / 2, dot / 2);
            continue;
        }
        if (!enabled_.at(entry)) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.cardBackground);
            p.drawEllipse(corner, 7, 7);
            HomeNavBadge::paintLock(p, corner, 9, c.warning);
            continue;
        }
        const int badge = entry == static_cast<int>(HomeTab::messages)   ? unread_
                          : entry == static_cast<int>(HomeTab::settings) ? settingsBadge_
                                                                          : 0;
        HomeNavBadge::paint(p, corner + QPointF(2, 0), badge, {9, c.warning, c.cardBackground, 1.2, 14});
    }
}

void HomeBottomBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    for (int position = 0; position < static_cast<int>(kEntries.size()); ++position) {
        if (!entryRect(position).contains(event->position().toPoint())) continue;
        if (kEntries[position] == kPhone) emit softphoneToggled();
        else emit pageSelected(kEntries[position]);
    }
}

void HomeBottomBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) update();
    QWidget::changeEvent(event);
}
