/*
 * Builds the line drawings of the fax screens from SVG elements given as text. Each function
 * returns a new DesktopGlyph by value and keeps no state, so the calls need no order. No colour is
 * set here: it is passed in when a glyph is painted.
 */
#include "ui/fax/fax_glyphs.h"

DesktopGlyph FaxGlyphs::fax()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M7 9V3h8l2 2v4\"/><rect x=\"3\" y=\"9\" width=\"18\" height=\"10\" rx=\"2\"/>"
        "<path d=\"M7 19v2h10v-2\"/><path d=\"M7 13h4\"/><circle cx=\"17\" cy=\"13\" r=\"0.6\"/>");
}

// The arc runs from (21, 12) almost all the way round a circle of radius 9 and stops at (18, 5.3).
// The second path puts an arrowhead near that gap, and the third draws clock hands from the
// centre.
DesktopGlyph FaxGlyphs::inProgress()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M21 12a9 9 0 1 1-3-6.7\"/><path d=\"M21 4v5h-5\"/><path d=\"M12 8v4l3 2\"/>");
}

DesktopGlyph FaxGlyphs::warning()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M12 3l10 18H2z\"/><path d=\"M12 10v5\"/><circle cx=\"12\" cy=\"18\" r=\"0.6\"/>");
}

DesktopGlyph FaxGlyphs::send()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M21 3L10 14\"/><path d=\"M21 3l-7 18-4-7-7-4z\"/>");
}

// Both links end on the circles' rims, not at their centres: (8.6, 13.5) lies 3 units from (6,
// 12), which is that circle's radius. Moving a circle means moving its links too.
DesktopGlyph FaxGlyphs::resend()
{
    return DesktopGlyph::fromSvgElements(
        "<circle cx=\"18\" cy=\"5\" r=\"3\"/><circle cx=\"6\" cy=\"12\" r=\"3\"/><circle cx=\"18\" cy=\"19\" r=\"3\"/>"
        "<path d=\"M8.6 13.5l6.8 4M15.4 6.5l-6.8 4\"/>");
}

// Forwards to the shared edit glyph, so a change to that drawing shows here as well.
DesktopGlyph FaxGlyphs::edit()
{
    return DesktopGlyph::edit();
}

DesktopGlyph FaxGlyphs::document()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M14 3H6v18h12V7z\"/><path d=\"M14 3v4h4\"/><path d=\"M9 12h6M9 16h6\"/>");
}

// The first two paths repeat the page outline of document(), so an edit to one outline belongs in
// both.
DesktopGlyph FaxGlyphs::pdf()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M14 3H6v18h12V7z\"/><path d=\"M14 3v4h4\"/><path d=\"M8.5 17v-4h1.5a1 1 0 0 1 0 2H8.5\"/>"
        "<path d=\"M13 13v4h1a2 2 0 0 0 0-4z\"/>");
}

DesktopGlyph FaxGlyphs::bin()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M4 7h16\"/><path d=\"M9 7V4h6v3\"/><path d=\"M6 7l1 14h10l1-14\"/><path d=\"M10 11v6M14 11v6\"/>");
}

DesktopGlyph FaxGlyphs::add()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M12 16V4\"/><path d=\"M7 9l5-5 5 5\"/><path d=\"M4 15v5h16v-5\"/>");
}

DesktopGlyph FaxGlyphs::mail()
{
    return DesktopGlyph::fromSvgElements("<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\" rx=\"2\"/><path d=\"M3 7l9 6 9-6\"/>");
}

DesktopGlyph FaxGlyphs::dialpad()
{
    return DesktopGlyph::fromSvgElements(
        "<circle cx=\"6\" cy=\"5\" r=\"1\"/><circle cx=\"12\" cy=\"5\" r=\"1\"/><circle cx=\"18\" cy=\"5\" r=\"1\"/>"
        "<circle cx=\"6\" cy=\"11\" r=\"1\"/><circle cx=\"12\" cy=\"11\" r=\"1\"/><circle cx=\"18\" cy=\"11\" r=\"1\"/>"
        "<circle cx=\"6\" cy=\"17\" r=\"1\"/><circle cx=\"12\" cy=\"17\" r=\"1\"/><circle cx=\"18\" cy=\"17\" r=\"1\"/>"
        "<circle cx=\"12\" cy=\"22\" r=\"1\"/>");
}
