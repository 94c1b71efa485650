/*
 * Builds the report's icons from inline SVG elements drawn around the point (12, 12), and paints
 * the two-colour check circle from two glyphs laid over each other.
 */
#include "ui/settings/call_report/call_report_glyphs.h"

#include <QPainter>

namespace CallReportGlyphs {

DesktopGlyph timer()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"13.5\" r=\"7.5\"/><path d=\"M12 9.5v4l2.5 2\"/>"
                                         "<path d=\"M9.5 2.5h5M12 2.5v3.5\"/><path d=\"M18.5 5.5l1.5 1.5\"/>");
}

DesktopGlyph filter()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M4 5h16l-6.2 7.4v5.6l-3.6 1.8v-7.4z\"/>");
}

DesktopGlyph arrowDown()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M7 10l5 5 5-5\"/>");
}

void paintCheckCircle(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& mark)
{
    // Both glyphs are static, so they are built on the first call and reused by later paints. The
    // disc has to be painted first, or it would cover the check mark.
    static const DesktopGlyph disc =
        DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"10\" fill=\"#000\"/>");
    static const DesktopGlyph check =
        DesktopGlyph::fromSvgElements("<path d=\"M7.5 12.3l3 3 6-6.3\" stroke-width=\"2.4\"/>");
    disc.paint(painter, box, fill);
    check.paint(painter, box, mark);
}

DesktopGlyph circle()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9.5\"/>");
}

}  // namespace CallReportGlyphs
