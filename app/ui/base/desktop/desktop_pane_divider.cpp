#include "ui/base/desktop/desktop_pane_divider.h"

#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

DesktopPaneDivider::DesktopPaneDivider(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void DesktopPaneDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(kWidth / 2, 0, 1, height()), DesktopUI::alpha(QuorvixColorsX::colors(this).border, 60));
}
