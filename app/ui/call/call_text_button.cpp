/*
 * Draws a flat button from two callbacks, one for the label and one for the colour, which are
 * called at each use instead of being cached.
 */
#include "ui/call/call_text_button.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

CallTextButton::CallTextButton(std::function<QString()> label, SoftphoneColor color, Action action, QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), label_(std::move(label)), color_(std::move(color))
{
    setFixedHeight(38);
    setAccessibleName(this->label());
}

QSize CallTextButton::sizeHint() const
{
    const QFontMetricsF m(KitFont::font(13, 600));
    // The 24 leaves 12 px on each side of the centred label; an advance of 41.3 gives 65.3,
    // rounded up to 66 so that the text is not cut.
    return {static_cast<int>(std::ceil(m.horizontalAdvance(label()) + 24)), 38};
}

void CallTextButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The accessible name is a stored copy, so it has to be set again; updateGeometry() makes
        // the layout ask for the new width.
        setAccessibleName(label());
        updateGeometry();
        update();
    }
    DesktopButtonBase::changeEvent(event);
}

void CallTextButton::paintEvent(QPaintEvent*)
{
    const QColor color = color_(QuorvixColorsX::colors(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered() || isDown()) {
        p.setPen(Qt::NoPen);
        // Pressed wins over hovered: 14 while the button is down, otherwise 8.
        p.setBrush(withOpacity(color, isDown() ? 14 : 8));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    p.setFont(KitFont::font(13, 600));
    p.setPen(color);
    p.drawText(QRectF(rect()), Qt::AlignCenter, label());
}
