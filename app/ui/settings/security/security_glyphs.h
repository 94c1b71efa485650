#pragma once

#include "ui/base/desktop/desktop_glyph.h"

class QColor;
class QPainter;
class QRectF;

// The drawings of the security page.
namespace SecurityGlyphs {
// A shield with a check mark.
DesktopGlyph shield();
// A disc in `fill` with a check mark cut in `mark` (the two-factor status).
void paintCheckCircle(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& mark);
}  // namespace SecurityGlyphs
