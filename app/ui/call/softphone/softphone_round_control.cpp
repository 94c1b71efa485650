#include "ui/call/softphone/softphone_round_control.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <cmath>
#include <QFontMetricsF>
#include <QPainter>

SoftphoneRoundControl::SoftphoneRoundControl(std::function<QString()> label, Action action, QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), label_(std::move(label))
{
    const QFontMetricsF m(KitFont::font(11));
    setFixedSize(kWidth, kCircle + 4 + static_cast<int>(std::ceil(m.height())));
    setAccessibleName(this->label());
}

void SoftphoneRoundControl::setGlyph(const DesktopGlyph& glyph)
{
    glyph_ = glyph;
    update();
}

void SoftphoneRoundControl::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    update();
}

void SoftphoneRoundControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(label());
        update();
    }
    DesktopButtonBase::changeEvent(event);
}

void SoftphoneRoundControl::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle((width() - kCircle) / 2.0, 0, kCircle, kCircle);
    QColor fill = active_ ? c.primary : c.fieldBackground;
    if (isDown()) fill = fill.darker(110);
    else if (hovered()) fill = fill.darker(104);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    const qreal icon = 19;
    glyph_.paint(p, QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                 active_ ? QColor(Qt::white) : c.textTertiary);

    const QFont font = KitFont::font(11);
    const QFontMetricsF m(font);
    p.setFont(font);
    p.setPen(c.textSecondary);
    p.drawText(QRectF(0, kCircle + 4, width(), m.height()), Qt::AlignHCenter | Qt::AlignTop,
               m.elidedText(label(), Qt::ElideRight, width()));
}
