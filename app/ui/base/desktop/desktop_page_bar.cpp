#include "ui/base/desktop/desktop_page_bar.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_back_button.h"

#include <QHBoxLayout>
#include <QPainter>

DesktopPageBar::DesktopPageBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    back_ = new DesktopBackButton(DesktopBackButton::Kind::Back, this);
    row->addWidget(back_, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void DesktopPageBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).barBackground);
}
