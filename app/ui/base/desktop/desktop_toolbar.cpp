#include "ui/base/desktop/desktop_toolbar.h"

#include "ui/base/desktop/desktop_text.h"
#include "ui/base/desktop/desktop_title_tile.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/desktop/desktop_window_drag_area.h"
#include "res/theme/quorvix_colors_x.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

DesktopToolbar::DesktopToolbar(const QString& title, const QList<QWidget*>& actions, WebMenuIcon menuIcon,
                               QWidget* bottomBar, QWidget* parent)
    : QWidget(parent), bottomBar_(bottomBar)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    dragArea_ = new DesktopWindowDragArea(this);
    dragArea_->setFixedHeight(kRowHeight);
    auto* row = new QHBoxLayout(dragArea_);
    // The tile's view carries the room of its glow on every side.
    row->setContentsMargins(16 - DesktopTitleTile::kGlowRoom, 0, 16, 0);
    row->setSpacing(0);
    tile_ = new DesktopTitleTile(menuIcon, dragArea_);
    row->addWidget(tile_);
    row->addSpacing(10 - DesktopTitleTile::kGlowRoom);
    title_ = new DesktopText(title, [](const QWidget* w) { return DesktopUI::title(w); }, dragArea_);
    row->addWidget(title_, 1);
    for (QWidget* action : actions) {
        if (!action) continue;
        row->addSpacing(2);
        row->addWidget(action);
    }
    column->addWidget(dragArea_);

    if (bottomBar_) {
        bottomBar_->setFixedHeight(kBottomBarHeight);
        column->addWidget(bottomBar_);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(preferredHeight());
}

QString DesktopToolbar::title() const
{
    return title_->text();
}

void DesktopToolbar::setTitle(const QString& title)
{
    title_->setText(title);
}

QSize DesktopToolbar::sizeHint() const
{
    return {QWidget::sizeHint().width(), preferredHeight()};
}

QSize DesktopToolbar::minimumSizeHint() const
{
    return {0, preferredHeight()};
}

void DesktopToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
