#include "ui/base/desktop/desktop_card.h"

#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

DesktopCard::DesktopCard(QWidget* parent) : QWidget(parent) {}

void DesktopCard::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.cardBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
