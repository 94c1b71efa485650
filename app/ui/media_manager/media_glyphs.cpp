/*
 * Builds the attachment icons from constant SVG fragments, a new DesktopGlyph on each call, with
 * coordinates laid out for a 24 x 24 square.
 */
#include "ui/media_manager/media_glyphs.h"

DesktopGlyph MediaGlyphs::download()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M12 4v11M7 10.5l5 5 5-5M5 19.5h14\"/>");
}

// Two open outlines whose zigzag edges face each other leave a tear across the picture frame.
DesktopGlyph MediaGlyphs::brokenImage()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M4 13V5.5A1.5 1.5 0 0 1 5.5 4h13A1.5 1.5 0 0 1 20 5.5V11l-3-2-3 3-2-2-8 5\"/>"
        "<path d=\"M4 17v1.5A1.5 1.5 0 0 0 5.5 20h13a1.5 1.5 0 0 0 1.5-1.5V15l-4 2-3-2\"/>"
        "<circle cx=\"8.5\" cy=\"8.5\" r=\"1.3\"/>");
}

DesktopGlyph MediaGlyphs::file()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M14 3.5H7A1.5 1.5 0 0 0 5.5 5v14A1.5 1.5 0 0 0 7 20.5h10a1.5 1.5 0 0 0 "
                                         "1.5-1.5V8z\"/><path d=\"M14 3.5V8h4.5\"/>");
}

// Each stem stands on the right rim of its note head: 6.5 + 2.5 = 9 and 16.5 + 2.5 = 19.
DesktopGlyph MediaGlyphs::audioTrack()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M9 18V5.5l10-2V16\"/><circle cx=\"6.5\" cy=\"18\" r=\"2.5\"/><circle cx=\"16.5\" cy=\"16\" r=\"2.5\"/>");
}

DesktopGlyph MediaGlyphs::movie()
{
    return DesktopGlyph::fromSvgElements("<rect x=\"3.5\" y=\"5\" width=\"17\" height=\"14\" rx=\"2\"/>"
                                         "<path d=\"M3.5 9.5h17M8 5l-2 4.5M13 5l-2 4.5M18 5l-2 4.5\"/>");
}

// Repeats the page outline of file(), so a change there belongs here too. The letters carry their
// own, thinner stroke width of 1.2.
DesktopGlyph MediaGlyphs::pdfFile()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M14 3.5H7A1.5 1.5 0 0 0 5.5 5v14A1.5 1.5 0 0 0 7 20.5h10a1.5 1.5 0 0 0 1.5-1.5V8z\"/>"
        "<path d=\"M14 3.5V8h4.5\"/><path d=\"M8.5 17v-4h1.2a1.2 1.2 0 0 1 0 2.4H8.5M12.5 17v-4h.8a1.6 1.6 0 0 1 1.6 "
        "1.6v.8a1.6 1.6 0 0 1-1.6 1.6zM16.5 17v-4h1.5M16.5 15h1.2\" stroke-width=\"1.2\"/>");
}

// The shoulders are a half circle from x = 3 to 16, centred under the head at 9.5; the plus is
// centred at (19, 11).
DesktopGlyph MediaGlyphs::personAdd()
{
    return DesktopGlyph::fromSvgElements(
        "<circle cx=\"9.5\" cy=\"8\" r=\"3.5\"/><path d=\"M3 19.5a6.5 6.5 0 0 1 13 0M19 8v6M16 11h6\"/>");
}

// The connecting lines start and end just at the rims of the circles, about 2.5 from their
// centres, so they do not run into them.
DesktopGlyph MediaGlyphs::share()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"18\" cy=\"5.5\" r=\"2.5\"/><circle cx=\"6\" cy=\"12\" r=\"2.5\"/>"
                                         "<circle cx=\"18\" cy=\"18.5\" r=\"2.5\"/><path d=\"M8.2 10.8l7.6-4.1M8.2 13.2l7.6 4.1\"/>");
}

DesktopGlyph MediaGlyphs::folder()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M3.5 7A1.5 1.5 0 0 1 5 5.5h4l2 2h8A1.5 1.5 0 0 1 20.5 9v9a1.5 1.5 0 0 1-1.5 1.5H5A1.5 1.5 0 0 1 3.5 18z\"/>");
}

// A disk with its upper right corner cut; the second path adds the shutter and the label.
DesktopGlyph MediaGlyphs::save()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M5 4.5h11l3 3V18a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 5 18z\"/><path d=\"M8 4.5v4h7v-4M8 19.5v-5h8v5\"/>");
}
