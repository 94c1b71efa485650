/*
 * Supplies the icons of the call views, each made anew and returned by value. Some pass on a glyph
 * shared with other views, some are drawn from their own SVG elements, and the rest add a small
 * mark to one common handset. Nothing is kept between calls, so they can be asked for in any
 * order.
 */
#include "ui/call/call_glyphs.h"

#include "ui/base/audio/audio_player_glyphs.h"

namespace {

// The handset of DesktopGlyph::call, for glyphs that add a mark to it.
const char* const kHandset =
    "<path d=\"M22 16.9v3a2 2 0 0 1-2.2 2 19.8 19.8 0 0 1-8.6-3.1 19.5 19.5 0 0 1-6-6A19.8 19.8 0 0 1 2.1 4.2 2 2 0 0 "
    "1 4.1 2h3a2 2 0 0 1 2 1.7c.1 1 .4 2 .7 2.9a2 2 0 0 1-.4 2.1L8.1 10a16 16 0 0 0 6 6l1.3-1.3a2 2 0 0 1 "
    "2.1-.4c.9.3 1.9.6 2.9.7a2 2 0 0 1 1.6 2z\"/>";

// The mark must be complete SVG elements in the handset's coordinates. It is appended after the
// handset, so it is drawn on top, and the corner from about x = 15 rightwards and y = 9 upwards is
// free for it.
DesktopGlyph handsetWith(const char* mark)
{
    return DesktopGlyph::fromSvgElements(QByteArray(kHandset) + mark);
}

}  // namespace

DesktopGlyph CallGlyphs::phone()
{
    return DesktopGlyph::call();
}

DesktopGlyph CallGlyphs::endCall()
{
    // The handset turned down, as on a hang-up key.
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M3.3 14.6l-.9-1.7a1.8 1.8 0 0 1 .4-2.2C5.4 8.5 8.6 7.4 12 7.4s6.6 1.1 9.2 3.3a1.8 1.8 0 0 1 .4 "
        "2.2l-.9 1.7a1.8 1.8 0 0 1-2.2.9l-2.4-.8a1.8 1.8 0 0 1-1.2-1.6l-.1-1.6a11 11 0 0 0-5.6 0l-.1 1.6a1.8 1.8 0 0 "
        "1-1.2 1.6l-2.4.8a1.8 1.8 0 0 1-2.2-.9z\"/>");
}

DesktopGlyph CallGlyphs::callReceived()
{
    // The line runs from (21, 3) to (15, 9), where the corner forms the arrowhead, so the arrow
    // points in towards the handset.
    return handsetWith("<path d=\"M21 3l-6 6\"/><path d=\"M15 4v5h5\"/>");
}

DesktopGlyph CallGlyphs::microphone()
{
    return AudioPlayerGlyphs::microphone();
}

DesktopGlyph CallGlyphs::microphoneOff()
{
    // The outline is broken into separate strokes with gaps along the diagonal, which keeps the
    // slash from (3, 3) to (21, 21) readable.
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M15 9.3V5.5a3 3 0 0 0-5.8-1\"/><path d=\"M9 9v2a3 3 0 0 0 4.6 2.5\"/>"
        "<path d=\"M18.5 11a6.5 6.5 0 0 1-.7 2.9M16 16.1A6.5 6.5 0 0 1 5.5 11\"/><path d=\"M12 17.5v4M8.5 21.5h7\"/>"
        "<path d=\"M3 3l18 18\"/>");
}

DesktopGlyph CallGlyphs::pause()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M9 5v14M15 5v14\"/>");
}

DesktopGlyph CallGlyphs::dialPad()
{
    QByteArray dots;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The last row keeps only its middle dot, the place of "0", which makes 3 * 3 + 1 = 10
            // dots.
            if (row == 3 && col != 1) continue;
            // The columns fall at x = 6, 12 and 18 and the rows at y = 3.5, 9.1, 14.7 and 20.3.
            // Each circle sets its own fill and turns the stroke off, so it is a solid dot instead
            // of a ring.
            dots += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"1.3\" fill=\"#000\" stroke=\"none\"/>")
                        .arg(6 + col * 6)
                        .arg(3.5 + row * 5.6)
                        .toLatin1();
        }
    }
    return DesktopGlyph::fromSvgElements(dots);
}

DesktopGlyph CallGlyphs::callForwarded()
{
    // Here the arrowhead is at (21, 7), pointing away from the handset, the opposite of
    // callReceived().
    return handsetWith("<path d=\"M15 7h6\"/><path d=\"M18 4l3 3-3 3\"/>");
}

DesktopGlyph CallGlyphs::swap()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M4 8h15\"/><path d=\"M15 4l4 4-4 4\"/><path d=\"M20 16H5\"/><path d=\"M9 12l-4 4 4 4\"/>");
}

DesktopGlyph CallGlyphs::backspace()
{
    // The body narrows to a point at (3, 12) on the left, the side on which a character is
    // deleted, and the cross sits inside it.
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M21 5H9l-6 7 6 7h12a1 1 0 0 0 1-1V6a1 1 0 0 0-1-1z\"/><path d=\"M17 9l-6 6M11 9l6 6\"/>");
}

DesktopGlyph CallGlyphs::headset()
{
    // The last path is the microphone arm, which curves from under the right ear cup to (14, 22).
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M4 14v-2a8 8 0 0 1 16 0v2\"/>"
        "<rect x=\"3\" y=\"14\" width=\"4\" height=\"6\" rx=\"1.5\"/><rect x=\"17\" y=\"14\" width=\"4\" height=\"6\" "
        "rx=\"1.5\"/><path d=\"M20 20a3 3 0 0 1-3 2h-3\"/>");
}

DesktopGlyph CallGlyphs::search()
{
    return DesktopGlyph::search();
}

DesktopGlyph CallGlyphs::parking()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"3\" y=\"3\" width=\"18\" height=\"18\" rx=\"4\"/><path d=\"M9.5 17V7h3.5a3 3 0 0 1 0 6H9.5\"/>");
}

DesktopGlyph CallGlyphs::phoneCheck()
{
    return handsetWith("<path d=\"M15 5.5l2 2 4-4\"/>");
}

DesktopGlyph CallGlyphs::phoneOff()
{
    return handsetWith("<path d=\"M2 2l20 20\"/>");
}

DesktopGlyph CallGlyphs::phoneRemove()
{
    return handsetWith("<path d=\"M15 5.5h6\"/>");
}

DesktopGlyph CallGlyphs::bellOff()
{
    // As in microphoneOff(), the bell is split into strokes that leave room for the same slash.
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M8.7 3.6A6 6 0 0 1 18 8.5c0 3.1.6 5.3 1.4 6.8\"/><path d=\"M6.3 6.3A6 6 0 0 0 6 8.5c0 6-2.5 8-2.5 "
        "8h13\"/><path d=\"M10.3 20a2 2 0 0 0 3.4 0\"/><path d=\"M3 3l18 18\"/>");
}

DesktopGlyph CallGlyphs::mobile()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"6\" y=\"2\" width=\"12\" height=\"20\" rx=\"2.5\"/><path d=\"M11 18h2\"/>");
}

DesktopGlyph CallGlyphs::person()
{
    return DesktopGlyph::person();
}
