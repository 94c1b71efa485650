/*
 * Draws the security page's two marks from SVG elements. The shield's glyph is built anew on each
 * call, while the check-mark disc keeps its two parts for reuse and takes its colours per call.
 */
#include "ui/settings/security/security_glyphs.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace SecurityGlyphs {

DesktopGlyph shield()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M12 2.5l7.5 3v6c0 4.7-3.2 8.6-7.5 10-4.3-1.4-7.5-5.3-7.5-10v-6z\" stroke-width=\"1.6\"/>"
        "<path d=\"M8.8 12.2l2.3 2.3 4.3-4.6\" stroke-width=\"1.6\"/>");
}

void paintCheckCircle(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& mark)
{
    static const DesktopGlyph disc =
        DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"10\" fill=\"#000\"/>");
    static const DesktopGlyph check =
        DesktopGlyph::fromSvgElements("<path d=\"M7.5 12.3l3 3 6-6.3\" stroke-width=\"2.4\"/>");
    // The disc goes first; painted second, it would cover the check mark.
    disc.paint(painter, box, fill);
    check.paint(painter, box, mark);
}

}  // namespace SecurityGlyphs
