#include "ui/base/desktop/desktop_toolbar_button.h"

#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"
#include "utils/plain_text.h"

#include <QPainter>

DesktopToolbarButton::DesktopToolbarButton(const DesktopGlyph& glyph, const QString& tooltip, Action action,
                                           QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), glyph_(glyph)
{
    setFixedSize(kSize, kSize);
    setToolTip(PlainText::toolTip(tooltip));
}

void DesktopToolbarButton::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered() && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(DesktopUI::alpha(c.border, isDown() ? 80 : 50));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    glyph_.paint(p, QRectF(QRectF(rect()).center() - QPointF(10, 10), QSizeF(20, 20)), c.textSecondary);
}
