/*
 * Fills a widget fixed at 1 px high with the theme's divider colour, as wide as its layout allows.
 */
#include "ui/billing/billing_divider.h"

#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

BillingDivider::BillingDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BillingDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).divider);
}
