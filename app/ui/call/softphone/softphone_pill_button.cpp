#include "ui/call/softphone/softphone_pill_button.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

SoftphonePillButton::SoftphonePillButton(DesktopGlyph glyph, std::function<QString()> label, SoftphoneColor color,
                                         Action action, QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), glyph_(std::move(glyph)), label_(std::move(label)),
      color_(std::move(color))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(this->label());
}

QColor SoftphonePillButton::fillColor() const
{
    return color_(QuorvixColorsX::colors(this));
}

QSize SoftphonePillButton::sizeHint() const
{
    const QFontMetricsF m(KitFont::font(13, 600));
    return {static_cast<int>(m.horizontalAdvance(label()) + 18 + 8 + 32), kHeight};
}

void SoftphonePillButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(label());
        updateGeometry();
        update();
    }
    DesktopButtonBase::changeEvent(event);
}

void SoftphonePillButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = fillColor();
    if (isDown()) fill = fill.darker(112);
    else if (hovered()) fill = fill.lighter(108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 10, 10);

    const QFont font = KitFont::font(13, 600);
    const QFontMetricsF m(font);
    const QString text = m.elidedText(label(), Qt::ElideRight, std::max(0.0, width() - 18.0 - 8 - 16));
    const qreal total = 18 + 8 + m.horizontalAdvance(text);
    const qreal x = (width() - total) / 2;
    glyph_.paint(p, QRectF(x, (height() - 18) / 2.0, 18, 18), Qt::white);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(x + 26, 0, width() - x - 26, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}
