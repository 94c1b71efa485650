#include "ui/base/desktop/desktop_rounded_card.h"

#include <QPainter>
#include <QPainterPath>

DesktopRoundedCard::DesktopRoundedCard(qreal radius, Fill fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill))
{
}

QColor DesktopRoundedCard::fillColor() const
{
    return fill_ ? fill_(this) : QColor(Qt::transparent);
}

void DesktopRoundedCard::paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color)
{
    if (color.alpha() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
    painter.restore();
}

void DesktopRoundedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), radius_, fillColor());
}
