#include "ui/home/desktop_side_nav.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_title_bar_inset.h"
#include "ui/base/desktop/desktop_window_drag_area.h"
#include "ui/home/desktop_sidebar_profile.h"
#include "ui/home/home_tab.h"
#include "ui/home/side_nav_item.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPixmapCache>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 12;
constexpr int kCompactMargin = 8;
constexpr int kSpacing = 2;
} // namespace

DesktopSideNav::DesktopSideNav(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DesktopSideNav"));
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);
    column->addWidget(new DesktopTitleBarInset(this));

    // The logo, or a drag strip when compact.
    head_ = new QStackedWidget(this);
    logoArea_ = new DesktopWindowDragArea();
    logoArea_->setObjectName(QStringLiteral("SideNavLogo"));
    logoArea_->setFixedHeight(kLogoAreaHeight);
    auto* strip = new DesktopWindowDragArea();
    strip->setFixedHeight(14);
    head_->addWidget(logoArea_);
    head_->addWidget(strip);
    column->addWidget(head_);

    const auto makeItem = [this](int slot) {
        auto* item = new SideNavItem(HomeTabs::icon(slot), [slot] { return HomeTabs::label(slot); });
        item->setObjectName(QStringLiteral("SideNavItem_%1").arg(slot));
        item->setTooltip([item, this] { return compact_ ? item->label() : QString(); }, kTooltipMs);
        connect(item, &SideNavItem::clicked, this, [this, slot] { emit pageSelected(slot); });
        items_[slot] = item;
        return item;
    };

    // The scrolling list: Calls, Conversations, Contacts, Fax.
    auto* list = new QWidget();
    list->setObjectName(QStringLiteral("SideNavList"));
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(kMargin, 4, kMargin, 4);
    listColumn->setSpacing(kSpacing);
    for (HomeTab tab : {HomeTab::calls, HomeTab::messages, HomeTab::contacts, HomeTab::fax})
        listColumn->addWidget(makeItem(static_cast<int>(tab)));
    listColumn->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SideNavScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Always visible: Phone, Settings, the profile card.
    auto* foot = new QWidget(this);
    foot->setObjectName(QStringLiteral("SideNavFoot"));
    auto* footColumn = new QVBoxLayout(foot);
    footColumn->setContentsMargins(kMargin, 4, kMargin, kMargin);
    footColumn->setSpacing(kSpacing);
    phone_ = new SideNavItem(WebMenuIcon::phone, [] { return CustomLocalizationsDelegate::stringsBase->softphoneTitle(); });
    phone_->setObjectName(QStringLiteral("SideNavPhone"));
    phone_->setTooltip(
        [this] {
            const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
            return compact_ ? s.softphoneTitle() + QLatin1Char('\n') + s.softphoneShortcutHint()
                            : s.softphoneShortcutHint();
        },
        kPhoneTooltipMs);
    connect(phone_, &SideNavItem::clicked, this, &DesktopSideNav::softphoneToggled);
    footColumn->addWidget(phone_);
    footColumn->addWidget(makeItem(static_cast<int>(HomeTab::settings)));
    footColumn->addSpacing(4);
    profile_ = new DesktopSidebarProfile(false);
    footColumn->addWidget(profile_, 0, Qt::AlignHCenter);
    column->addWidget(foot);
}

void DesktopSideNav::setCompact(bool compact)
{
    if (compact_ == compact) return;
    compact_ = compact;
    setFixedWidth(compact ? kCompactWidth : kWidth);
    head_->setCurrentIndex(compact ? 1 : 0);
    head_->setFixedHeight(compact ? 14 : QWIDGETSIZE_MAX);
    if (!compact) head_->setMinimumHeight(0);
    const int margin = compact ? kCompactMargin : kMargin;
    for (QWidget* holder : {items_[0]->parentWidget(), phone_->parentWidget()}) {
        QMargins m = holder->layout()->contentsMargins();
        holder->layout()->setContentsMargins(margin, m.top(), margin, m.bottom());
    }
    for (SideNavItem* item : items_) item->setCompact(compact);
    phone_->setCompact(compact);
    profile_->setCompact(compact);
    if (auto* layout = qobject_cast<QBoxLayout*>(phone_->parentWidget()->layout()))
        layout->setAlignment(profile_, compact ? Qt::AlignHCenter : Qt::Alignment());
}

void DesktopSideNav::setCurrentIndex(int slot)
{
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) items_[i]->setSelected(i == slot);
}

void DesktopSideNav::setSlotEnabled(int slot, bool enabled)
{
    items_.at(slot)->setLocked(!enabled);
}

void DesktopSideNav::setUnreadCount(int count)
{
    items_[static_cast<int>(HomeTab::messages)]->setBadgeCount(count);
}

void DesktopSideNav::setSettingsBadge(int count)
{
    items_[static_cast<int>(HomeTab::settings)]->setBadgeCount(count);
}

void DesktopSideNav::setSoftphone(bool open, bool inCall)
{
    phone_->setSelected(open);
    phone_->setCallDot(inCall && !open);
}

QString DesktopSideNav::logoPath(bool dark)
{
    // The dark form keeps the product mark and turns the word white (the
    // all-white logo of the sign-in panel has no mark: that panel draws its own).
    return dark ? QStringLiteral(":/assets/images/quorvix-logo-dark.png")
                : QStringLiteral(":/assets/images/quorvix.png");
}

QString DesktopSideNav::currentLogoPath()
{
    return logoPath(AnimatedAppTheme::instance().current().brightness == AppThemeData::Brightness::dark);
}

void DesktopSideNav::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    p.fillRect(rect(), c.cardBackground);
    p.fillRect(QRect(width() - 1, 0, 1, height()), c.border);
    if (compact_ || !logoArea_->isVisible()) return;
    // The logo, left-aligned in its drag area.
    const QString path = currentLogoPath();
    QPixmap logo;
    if (!QPixmapCache::find(path, &logo)) {
        logo.load(path);
        QPixmapCache::insert(path, logo);
    }
    if (logo.isNull()) return;
    const QRect area(logoArea_->mapTo(this, QPoint(0, 0)), logoArea_->size());
    const QSizeF size(kLogoWidth, kLogoWidth * logo.height() / static_cast<qreal>(logo.width()));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(QPointF(area.left() + kMargin + 6, area.center().y() - size.height() / 2), size), logo,
                 QRectF(logo.rect()));
}
