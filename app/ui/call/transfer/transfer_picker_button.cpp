/*
 * Sizes and paints a button whose label comes from a function, so the text is fetched anew for
 * measuring, painting and the accessible name. `sizeHint` and `paintEvent` must use the same font,
 * glyph size and gap, or the content no longer fits the width asked for. Colours are looked up in
 * the theme at each paint.
 */
#include "ui/call/transfer/transfer_picker_button.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal kIcon = 17;
}

TransferPickerButton::TransferPickerButton(Kind kind, TransferPickerLook look, DesktopGlyph glyph,
                                           std::function<QString()> label, Action action, QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), kind_(kind), look_(look), glyph_(std::move(glyph)),
      label_(std::move(label))
{
    setFixedHeight(look_.buttonHeight);
    // `this->` is needed because the parameter `label` hides the method and has already been moved
    // into the member.
    setAccessibleName(this->label());
}

QSize TransferPickerButton::sizeHint() const
{
    const QFontMetricsF m(KitFont::font(13, 600));
    // The 6 is the gap between glyph and text, and the 28 below leaves 14 px on either side. A
    // text of 50.3 px with a glyph gives 50.3 + 23 + 28 = 101.3, rounded up to 102.
    const qreal icon = glyph_.isNull() ? 0 : kIcon + 6;
    return {static_cast<int>(std::ceil(m.horizontalAdvance(label()) + icon + 28)), look_.buttonHeight};
}

void TransferPickerButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The accessible name is a stored copy and needs setting again. The new label may also
        // have another width, so the layout is told to ask for the size hint.
        setAccessibleName(label());
        updateGeometry();
        update();
    }
    DesktopButtonBase::changeEvent(event);
}

void TransferPickerButton::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor foreground;
    if (kind_ == Kind::filled) {
        QColor fill = isEnabled() ? look_.buttonFill(c) : look_.disabledButtonFill(c);
        // Pressed wins over hovered, and a disabled button shows neither.
        if (isEnabled() && isDown()) fill = fill.darker(112);
        else if (isEnabled() && hovered()) fill = fill.lighter(106);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // The radius is capped at half the height. With the call page's 26 and a height of 48 it
        // becomes 24, a full pill; the desktop's 10 at height 38 stays 10.
        const qreal radius = std::min<qreal>(look_.fieldRadius, height() / 2.0);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        foreground = isEnabled() ? look_.buttonText(c) : look_.muted(c);
    } else {
        foreground = look_.accent(c);
    }
    const QFont font = KitFont::font(13, 600);
    const QFontMetricsF m(font);
    const qreal icon = glyph_.isNull() ? 0 : kIcon + 6;
    const qreal total = icon + m.horizontalAdvance(label());
    // Glyph and text are centred as one block: at width 120 and a total of 80 it starts at 20.
    qreal x = (width() - total) / 2;
    if (!glyph_.isNull()) {
        glyph_.paint(p, QRectF(x, (height() - kIcon) / 2, kIcon, kIcon), foreground);
        x += icon;
    }
    p.setFont(font);
    p.setPen(foreground);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, label());
}
