#pragma once

#include "ui/base/desktop/desktop_glyph.h"

// The drawings of the call report's views.
namespace CallReportGlyphs {
DesktopGlyph timer();
DesktopGlyph filter();
DesktopGlyph arrowDown();
DesktopGlyph circle();
// The range dialog's mark of the current range: a disc in `fill` with a
// check mark cut in `mark`.
void paintCheckCircle(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& mark);
}  // namespace CallReportGlyphs
