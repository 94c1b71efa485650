/*
 * Shows one glyph in a fixed square, and repaints when its glyph or colour slot is replaced.
 */
#include "ui/settings/settings_glyph_view.h"

#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

SettingsGlyphView::SettingsGlyphView(DesktopGlyph glyph, int size, QuorvixColors::Slot color, QWidget* parent)
    : QWidget(parent), glyph_(std::move(glyph)), color_(color)
{
    setFixedSize(size, size);
    // Clicks go through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsGlyphView::setGlyph(DesktopGlyph glyph)
{
    glyph_ = std::move(glyph);
    update();
}

void SettingsGlyphView::setColor(QuorvixColors::Slot color)
{
    color_ = color;
    update();
}

void SettingsGlyphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The slot is a member pointer, resolved against the current palette at each paint, so no
    // colour is stored.
    glyph_.paint(p, QRectF(rect()), QuorvixColorsX::colors(this).*color_);
}
