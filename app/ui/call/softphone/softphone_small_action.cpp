#include "ui/call/softphone/softphone_small_action.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_color.h"

#include <QPainter>

SoftphoneSmallAction::SoftphoneSmallAction(DesktopGlyph glyph, SoftphoneColor color, std::function<QString()> tooltip,
                                           Action action, QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), glyph_(std::move(glyph)), color_(std::move(color))
{
    setFixedSize(kSize, kSize);
    setAccessibleName(tooltip ? tooltip() : QString());
    setToolTipSource(std::move(tooltip));
}

void SoftphoneSmallAction::paintEvent(QPaintEvent*)
{
    const QColor color = color_(QuorvixColorsX::colors(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color, isDown() ? 26 : hovered() ? 20 : 14));
    p.drawEllipse(QRectF(rect()));
    const qreal icon = 17;
    glyph_.paint(p, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), color);
}
