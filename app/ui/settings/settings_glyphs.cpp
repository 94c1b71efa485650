/*
 * Builds the settings icons from SVG path and shape fragments, which DesktopGlyph turns into
 * drawings. Coordinates lie in a 24 by 24 box, and the colour is left to whoever paints the glyph.
 * Icons based on the bell or the receiver mostly append their extra strokes to a shared fragment,
 * so an edit to that fragment changes several icons at once.
 */
#include "ui/settings/settings_glyphs.h"

namespace SettingsGlyphs {

namespace {

// Wraps the literal in a QByteArray; the literal holds only the inner elements, without an svg
// root.
DesktopGlyph svg(const char* elements)
{
    return DesktopGlyph::fromSvgElements(QByteArray(elements));
}

// The bell body and its clapper, shared by bellCog() and bellOff().
const char* const kBell = "<path d=\"M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15z\"/><path d=\"M10 20.5a2 2 0 0 0 4 0\"/>";
// The receiver fills the lower left and leaves the upper right corner free, where the icons built
// on it put their mark.
const char* const kPhone =
    "<path d=\"M5 4h3l2 5-2.5 1.5a11 11 0 0 0 6 6L15 14l5 2v3a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2z\"/>";

} // namespace

// Spells the bell out again instead of using kBell, so a change to the bell's shape has to be made
// here too.
DesktopGlyph bellMinus()
{
    return svg("<path d=\"M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15z\"/><path d=\"M10 20.5a2 2 0 0 0 4 0\"/>"
               "<path d=\"M9 12h6\"/>");
}
DesktopGlyph bellCog()
{
    return DesktopGlyph::fromSvgElements(QByteArray(kBell) + "<circle cx=\"12\" cy=\"12\" r=\"1.8\"/>");
}
// The stroke runs corner to corner, from (3,3) to (21,21), across the whole bell.
DesktopGlyph bellOff()
{
    return DesktopGlyph::fromSvgElements(QByteArray(kBell) + "<path d=\"M3 3l18 18\"/>");
}
DesktopGlyph callingMode()
{
    return DesktopGlyph::fromSvgElements(QByteArray(kPhone) + "<circle cx=\"18.5\" cy=\"5.5\" r=\"2.5\"/>");
}
// The two waves are quarter circles of radius 6 and 2 around the same point, (15,9).
DesktopGlyph phoneRing()
{
    return DesktopGlyph::fromSvgElements(QByteArray(kPhone) +
                                         "<path d=\"M15 3a6 6 0 0 1 6 6\"/><path d=\"M15 7a2 2 0 0 1 2 2\"/>");
}
// The shaft ends at (15,9), where the two arms of the head meet, so the arrow points down at the
// receiver.
DesktopGlyph phoneIncoming()
{
    return DesktopGlyph::fromSvgElements(QByteArray(kPhone) + "<path d=\"M21 3l-6 6\"/><path d=\"M15 4v5h5\"/>");
}
// The last path is the microphone arm, from the right ear cup down to (13,22); headphones() has
// none.
DesktopGlyph headset()
{
    return svg("<path d=\"M4 14v-2a8 8 0 0 1 16 0v2\"/><rect x=\"3\" y=\"13\" width=\"4\" height=\"6\" rx=\"1.5\"/>"
               "<rect x=\"17\" y=\"13\" width=\"4\" height=\"6\" rx=\"1.5\"/><path d=\"M19 19a4 4 0 0 1-4 3h-2\"/>");
}
// The arrow points right, away from the receiver; SettingsPage uses this one for its call
// forwarding row.
DesktopGlyph forward()
{
    return DesktopGlyph::fromSvgElements(QByteArray(kPhone) + "<path d=\"M15 6h6\"/><path d=\"M18 3l3 3-3 3\"/>");
}
// The bars stand at y 16, above the base line at 20, and are 5, 10 and 8 units high.
DesktopGlyph chart()
{
    return svg("<path d=\"M4 20h16\"/><path d=\"M7 16v-5\"/><path d=\"M12 16V6\"/><path d=\"M17 16v-8\"/>");
}
// The strokes of 0.01 unit stand for the three dots in the bubble.
DesktopGlyph sms()
{
    return svg("<path d=\"M4 5h16v11H9l-5 4z\"/><path d=\"M8 10h.01M12 10h.01M16 10h.01\"/>");
}
DesktopGlyph dollar()
{
    return svg("<path d=\"M12 3v18\"/><path d=\"M16.5 7.5c-.8-1.3-2.4-2-4.5-2-2.5 0-4 1.2-4 3s1.5 2.6 4 3 "
               "4.5 1.3 4.5 3.2-1.8 3.3-4.5 3.3c-2.2 0-3.8-.8-4.6-2.2\"/>");
}
DesktopGlyph shield()
{
    return svg("<path d=\"M12 3l7 3v5c0 5-3 8.5-7 10-4-1.5-7-5-7-10V6z\"/><path d=\"M9 12l2 2 4-4\"/>");
}
// Eight rays of equal reach surround the disc; the diagonal ones use 1.4 units each way, about 2
// in length.
DesktopGlyph sun()
{
    return svg("<circle cx=\"12\" cy=\"12\" r=\"4\"/><path d=\"M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4"
               "M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4\"/>");
}
// The inner arc moves by (10.5,10.5) from (9.5,4), which lands exactly on the start at (20,14.5)
// and closes the crescent.
DesktopGlyph moon()
{
    return svg("<path d=\"M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z\"/>");
}
// The right half is a closed shape with a fill of its own; the other drawings here set no fill.
DesktopGlyph halfDisc()
{
    return svg("<circle cx=\"12\" cy=\"12\" r=\"8.5\"/><path d=\"M12 3.5v17a8.5 8.5 0 0 0 0-17z\" fill=\"#000\"/>");
}
DesktopGlyph translate()
{
    return svg("<path d=\"M4 5h9\"/><path d=\"M8.5 3v2\"/><path d=\"M11 5c-1 4-3.5 7-7 9\"/><path d=\"M6 8c1 2 3 4 5 5\"/>"
               "<path d=\"M13 21l4-9 4 9\"/><path d=\"M14.5 18h5\"/>");
}
DesktopGlyph help()
{
    return svg("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7v.5\"/>"
               "<path d=\"M12 17h.01\"/>");
}
DesktopGlyph document()
{
    return svg("<path d=\"M6 3h8l4 4v14H6z\"/><path d=\"M14 3v4h4\"/><path d=\"M9 12h6M9 16h6\"/>");
}
DesktopGlyph mail()
{
    return svg("<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\" rx=\"2\"/><path d=\"M3 7l9 6 9-6\"/>");
}
DesktopGlyph speech()
{
    return svg("<path d=\"M20 12a8 8 0 0 1-11.5 7.2L4 20l1-4a8 8 0 1 1 15-4z\"/>");
}
DesktopGlyph logout()
{
    return svg("<path d=\"M14 4H6v16h8\"/><path d=\"M10 12h11\"/><path d=\"M17 8l4 4-4 4\"/>");
}
DesktopGlyph chevronRight()
{
    return svg("<path d=\"M9 6l6 6-6 6\"/>");
}
DesktopGlyph chevronUpDown()
{
    return svg("<path d=\"M8 9l4-4 4 4\"/><path d=\"M8 15l4 4 4-4\"/>");
}
// The shackle's legs end at y 11, the top edge of the body, so moving one means moving the other.
DesktopGlyph lock()
{
    return svg("<rect x=\"5\" y=\"11\" width=\"14\" height=\"10\" rx=\"2\"/><path d=\"M8 11V7a4 4 0 0 1 8 0v4\"/>");
}
DesktopGlyph domain()
{
    return svg("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M3 12h18\"/>"
               "<path d=\"M12 3a14 14 0 0 1 0 18a14 14 0 0 1 0-18z\"/>");
}
// Bar below, dot above; alert() has the same circle with the two swapped.
DesktopGlyph info()
{
    return svg("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M12 11v6\"/><path d=\"M12 7.5h.01\"/>");
}
// Eight spokes of about 3 units around a hub of radius 3.
DesktopGlyph gear()
{
    return svg("<circle cx=\"12\" cy=\"12\" r=\"3\"/><path d=\"M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1"
               "M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1\"/>");
}


// Has a receiver of its own, with an open outline, so edits to kPhone do not reach it.
DesktopGlyph forwarding()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M5 4h3l1.5 4-2 1.3a11 11 0 0 0 5.2 5.2l1.3-2 4 1.5v3a2 2 0 0 1-2 2A15 15 0 0 1 3 6a2 2 0 0 1 2-2\"/>"
        "<path d=\"M15 3h6v6M21 3l-6 6\"/>");
}

DesktopGlyph businessNumber()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"3\" y=\"7\" width=\"18\" height=\"13\" rx=\"2\"/><path d=\"M9 7V5a2 2 0 0 1 2-2h2a2 2 0 0 1 2 2v2\"/>"
        "<path d=\"M3 13h18\"/>");
}

DesktopGlyph mobileNumber()
{
    return DesktopGlyph::fromSvgElements("<rect x=\"7\" y=\"2.5\" width=\"10\" height=\"19\" rx=\"2\"/><path d=\"M11 18h2\"/>");
}

// Draws the same path as chevronRight(); keep the two alike.
DesktopGlyph chevron()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M9 6l6 6-6 6\"/>");
}


DesktopGlyph alert()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M12 7.5v5.5M12 16.5v.01\"/>");
}

DesktopGlyph closeCircle()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M9 9l6 6M15 9l-6 6\"/>");
}

// The corner radius of 3 is half the width of 6, which makes the body a capsule.
DesktopGlyph microphone()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"9\" y=\"3\" width=\"6\" height=\"11\" rx=\"3\"/><path d=\"M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21\"/>");
}

DesktopGlyph headphones()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M4 15v-3a8 8 0 0 1 16 0v3\"/><rect x=\"3\" y=\"14\" width=\"4.5\" height=\"6.5\" rx=\"1.5\"/>"
        "<rect x=\"16.5\" y=\"14\" width=\"4.5\" height=\"6.5\" rx=\"1.5\"/>");
}

// Each track has a gap of 4 units, and its handle lies on one edge of that gap: at y 14, 7 and 16.
DesktopGlyph equaliser()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M5 20v-6M5 10V4M12 20v-9M12 7V4M19 20v-4M19 12V4\"/>"
                                         "<path d=\"M3 14h4M10 7h4M17 16h4\"/>");
}

DesktopGlyph ear()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M7 9a5 5 0 0 1 10 0c0 3-3 4-3 7a3 3 0 0 1-5.5 1.6\"/><path d=\"M10 9.5a2 2 0 0 1 4 0c0 1.2-1 1.8-1.6 2.5\"/>");
}

DesktopGlyph stop()
{
    return DesktopGlyph::fromSvgElements("<rect x=\"6\" y=\"6\" width=\"12\" height=\"12\" rx=\"2\"/>");
}

} // namespace SettingsGlyphs
