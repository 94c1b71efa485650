#include "ui/base/desktop/desktop_row_action.h"

#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"
#include "utils/plain_text.h"

#include <QPainter>

DesktopRowAction::DesktopRowAction(const DesktopGlyph& glyph, const QString& tooltip, Action action, QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), glyph_(glyph)
{
    setFixedSize(kGap + kSize, kSize);
    setToolTip(PlainText::toolTip(tooltip));
}

DesktopRowAction::DesktopRowAction(WebMenuIcon menuIcon, const QString& tooltip, Action action, QWidget* parent)
    : DesktopRowAction(DesktopGlyph(), tooltip, std::move(action), parent)
{
    menuIcon_ = menuIcon;
}

QColor DesktopRowAction::foreground() const
{
    const auto& c = QuorvixColorsX::colors(this);
    if (!isEnabled()) return c.textDisabled;
    return hovered() ? c.primary : c.textTertiary;
}

QColor DesktopRowAction::background() const
{
    return isEnabled() && hovered() ? DesktopUI::alpha(QuorvixColorsX::colors(this).primary, 8) : QColor(Qt::transparent);
}

void DesktopRowAction::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(buttonRect());
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    p.drawRoundedRect(box, 8, 8);
    const QColor fg = foreground();
    if (menuIcon_) {
        DesktopGlyph::paintMenuIcon(p, *menuIcon_, QRectF(box.center() - QPointF(7.5, 7.5), QSizeF(15, 15)), fg);
    } else {
        glyph_.paint(p, QRectF(box.center() - QPointF(8, 8), QSizeF(16, 16)), fg);
    }
}
