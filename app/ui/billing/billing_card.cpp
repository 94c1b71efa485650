/*
 * Paints a rounded panel in the theme's colours, read anew at each paint; the half-pixel inset
 * keeps the 1-wide border inside the widget.
 */
#include "ui/billing/billing_card.h"

#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

BillingCard::BillingCard(QWidget* parent) : QWidget(parent)
{
}

void BillingCard::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.cardBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
