/*
 * Paints a theme-coloured circle with a glyph centred on it, looking the colour up again at each
 * paint instead of keeping a resolved one.
 */
#include "ui/call/sip_call/sip_status_badge.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_color.h"

#include <QPainter>

SipStatusBadge::SipStatusBadge(int size, int iconSize, DesktopGlyph glyph, SoftphoneColor color, QWidget* parent)
    : QWidget(parent), iconSize_(iconSize), glyph_(std::move(glyph)), color_(std::move(color))
{
    setFixedSize(size, size);
}

QColor SipStatusBadge::color() const
{
    return color_(QuorvixColorsX::colors(this));
}

void SipStatusBadge::paintEvent(QPaintEvent*)
{
    const QColor c = color();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c, 12));
    p.drawEllipse(QRectF(rect()));
    // Dividing by 2.0 keeps half pixels: size 56 with icon 28 starts at 14, size 57 at 14.5.
    glyph_.paint(p, QRectF((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_), c);
}
