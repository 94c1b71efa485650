#include "ui/call/softphone/softphone_card_caption.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

SoftphoneCardCaption::SoftphoneCardCaption(DesktopGlyph glyph, std::function<QString()> text, SoftphoneColor color,
                                           QWidget* parent)
    : QWidget(parent), glyph_(std::move(glyph)), text_(std::move(text)), color_(std::move(color))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SoftphoneCardCaption::sizeHint() const
{
    const QFontMetricsF m(KitFont::font(12, 600));
    return {static_cast<int>(std::ceil(14 + 6 + m.horizontalAdvance(text()))),
            static_cast<int>(std::ceil(std::max<qreal>(16, m.height())))};
}

void SoftphoneCardCaption::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void SoftphoneCardCaption::paintEvent(QPaintEvent*)
{
    const QColor color = color_(QuorvixColorsX::colors(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    glyph_.paint(p, QRectF(0, (height() - 14) / 2.0, 14, 14), color);
    const QFont font = KitFont::font(12, 600);
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF m(font);
    p.drawText(QRectF(20, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter,
               m.elidedText(text(), Qt::ElideRight, std::max(0, width() - 20)));
}
