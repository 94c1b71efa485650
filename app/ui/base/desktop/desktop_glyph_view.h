#pragma once

#include "res/theme/quorvix_colors.h"
#include "ui/base/desktop/desktop_glyph.h"

#include <QWidget>

// A glyph drawn in a slot of the theme's colour table, so it follows a
// theme change.
class DesktopGlyphView : public QWidget {
    Q_OBJECT
public:
    DesktopGlyphView(DesktopGlyph glyph, int size, QuorvixColors::Slot color = &QuorvixColors::primary,
                     QWidget* parent = nullptr);

    void setGlyph(DesktopGlyph glyph);
    void setColor(QuorvixColors::Slot color);
    QuorvixColors::Slot color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopGlyph glyph_;
    QuorvixColors::Slot color_;
};
