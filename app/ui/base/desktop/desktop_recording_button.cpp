#include "ui/base/desktop/desktop_recording_button.h"

#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"
#include "utils/plain_text.h"

#include <QPainter>

DesktopRecordingButton::DesktopRecordingButton(WebMenuIcon menuIcon, const QString& tooltip, Action action,
                                               QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), icon_(menuIcon)
{
    setFixedSize(kGap + kSize, kSize);
    setToolTip(PlainText::toolTip(tooltip));
}

QColor DesktopRecordingButton::background() const
{
    const auto& c = QuorvixColorsX::colors(this);
    return hovered() ? DesktopUI::blend(DesktopUI::alpha(c.primary, 8), c.cardBackground) : c.cardBackground;
}

void DesktopRecordingButton::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(buttonRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(DesktopUI::alpha(c.primary, 25), 1));
    p.setBrush(background());
    p.drawRoundedRect(box, 9, 9);
    DesktopGlyph::paintMenuIcon(p, icon_, QRectF(box.center() - QPointF(7, 7), QSizeF(14, 14)), c.primary);
}
