#include "ui/base/desktop/desktop_hairline.h"

#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

#include <cmath>

DesktopHairline::DesktopHairline(qreal thickness, QWidget* parent) : QWidget(parent), thickness_(thickness)
{
    setFixedHeight(std::max(1, static_cast<int>(std::ceil(thickness))));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DesktopHairline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), thickness_), QuorvixColorsX::colors(this).divider);
}
