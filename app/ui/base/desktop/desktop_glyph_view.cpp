#include "ui/base/desktop/desktop_glyph_view.h"

#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

DesktopGlyphView::DesktopGlyphView(DesktopGlyph glyph, int size, QuorvixColors::Slot color, QWidget* parent)
    : QWidget(parent), glyph_(std::move(glyph)), color_(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DesktopGlyphView::setGlyph(DesktopGlyph glyph)
{
    glyph_ = std::move(glyph);
    update();
}

void DesktopGlyphView::setColor(QuorvixColors::Slot color)
{
    color_ = color;
    update();
}

void DesktopGlyphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    glyph_.paint(p, QRectF(rect()), QuorvixColorsX::colors(this).*color_);
}
