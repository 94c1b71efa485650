#include "ui/base/desktop/desktop_title_tile.h"

#include "ui/base/desktop/desktop_shadow.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

DesktopTitleTile::DesktopTitleTile(WebMenuIcon icon, QWidget* parent) : QWidget(parent), icon_(icon)
{
    setFixedSize(kSize + 2 * kGlowRoom, kSize + 2 * kGlowRoom);
}

QRect DesktopTitleTile::tileRect() const
{
    return QRect(kGlowRoom, kGlowRoom, kSize, kSize);
}

void DesktopTitleTile::paintEvent(QPaintEvent*)
{
    const QColor primary = QuorvixColorsX::colors(this).primary;
    QPainter p(this);
    const QRectF tile(tileRect());
    DesktopShadow{DesktopUI::alpha(primary, 45), 10, -4, QPointF(0, 4)}.paint(p, tile, 9);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawRoundedRect(tile, 9, 9);
    const QRectF iconBox(tile.center() - QPointF(8, 8), QSizeF(16, 16));
    DesktopGlyph::paintMenuIcon(p, icon_, iconBox, Qt::white);
}
