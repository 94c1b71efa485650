/*
 * Builds each stroke drawing from SVG elements held in a string literal. A function keeps its
 * glyph in a local static, so the markup is handed over once, on the first call, and later calls
 * return the stored glyph by value.
 */
#include "ui/message/conversation/conversation_glyphs.h"

namespace ConversationGlyphs {

namespace {

// Takes the inner elements alone, without an svg root tag around them.
DesktopGlyph make(const char* elements)
{
    return DesktopGlyph::fromSvgElements(QByteArray(elements));
}

}  // namespace

DesktopGlyph send()
{
    static const DesktopGlyph g = make("<path d=\"M4 12l16-8-6 16-2.5-6.5z\"/><path d=\"M11.5 13.5L20 4\"/>");
    return g;
}

DesktopGlyph attach()
{
    static const DesktopGlyph g =
        make("<path d=\"M20 11.5l-8.2 8.2a5 5 0 0 1-7.1-7.1l8.5-8.5a3.3 3.3 0 0 1 4.7 4.7l-8.5 8.5a1.7 1.7 0 0 1-2.4-2.4l7.8-7.8\"/>");
    return g;
}

DesktopGlyph chevronDown()
{
    static const DesktopGlyph g = make("<path d=\"M6 9l6 6 6-6\"/>");
    return g;
}

DesktopGlyph moreVertical()
{
    // The dots have radius 1 and sit 7 units apart, at y 5, 12 and 19.
    static const DesktopGlyph g = make(
        "<circle cx=\"12\" cy=\"5\" r=\"1\"/><circle cx=\"12\" cy=\"12\" r=\"1\"/><circle cx=\"12\" cy=\"19\" r=\"1\"/>");
    return g;
}

DesktopGlyph personAdd()
{
    static const DesktopGlyph g =
        make("<circle cx=\"9\" cy=\"8\" r=\"4\"/><path d=\"M2 20c0-3.5 3-6 7-6s7 2.5 7 6\"/><path d=\"M19 8v6M16 11h6\"/>");
    return g;
}

DesktopGlyph document()
{
    // The outline and folded corner of file(), with two text lines at y 12 and 16.
    static const DesktopGlyph g =
        make("<path d=\"M6 3h8l4 4v14H6z\"/><path d=\"M14 3v4h4\"/><path d=\"M9 12h6M9 16h6\"/>");
    return g;
}

DesktopGlyph copy()
{
    static const DesktopGlyph g =
        make("<rect x=\"8\" y=\"8\" width=\"12\" height=\"12\" rx=\"2\"/><path d=\"M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2\"/>");
    return g;
}

DesktopGlyph tick()
{
    static const DesktopGlyph g = make("<path d=\"M5 12.5l4.5 4.5L19 7.5\"/>");
    return g;
}

DesktopGlyph doubleTick()
{
    // The second tick keeps just the end of its short arm, from 11,16 to 12,17; its long arm runs
    // 5.5 units to the right of the first one's.
    static const DesktopGlyph g = make("<path d=\"M2 12.5L6.5 17 16 7.5\"/><path d=\"M11 16l1 1 9.5-9.5\"/>");
    return g;
}

DesktopGlyph errorMark()
{
    // The last stroke is 0.01 long, so it shows as a dot only with line caps that reach past its
    // ends.
    static const DesktopGlyph g = make("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M12 7.5v5.5M12 16.5v.01\"/>");
    return g;
}

DesktopGlyph pencil()
{
    static const DesktopGlyph g = make("<path d=\"M4 20l1-4L16 5l3 3L8 19z\"/><path d=\"M14 7l3 3\"/>");
    return g;
}

DesktopGlyph replyArrow()
{
    static const DesktopGlyph g = make("<path d=\"M10 6l-6 6 6 6\"/><path d=\"M4 12h10a6 6 0 0 1 6 6v1\"/>");
    return g;
}

DesktopGlyph upload()
{
    static const DesktopGlyph g = make("<path d=\"M12 16V4\"/><path d=\"M7 9l5-5 5 5\"/><path d=\"M5 20h14\"/>");
    return g;
}

DesktopGlyph clock()
{
    // One path draws both hands: from 12,7 to the centre 12,12, then on to 15,14.
    static const DesktopGlyph g = make("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M12 7v5l3 2\"/>");
    return g;
}

DesktopGlyph link()
{
    // The second path is the first turned by 180 degrees about 12,12.
    static const DesktopGlyph g = make(
        "<path d=\"M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1\"/><path d=\"M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1\"/>");
    return g;
}

DesktopGlyph textCursor()
{
    static const DesktopGlyph g = make("<path d=\"M9 4h6M9 20h6M12 4v16\"/>");
    return g;
}

DesktopGlyph trash()
{
    static const DesktopGlyph g = make("<path d=\"M4 7h16\"/><path d=\"M9 7V4h6v3\"/><path d=\"M6 7l1 13h10l1-13\"/>");
    return g;
}

DesktopGlyph alertCircle()
{
    // The same markup as errorMark(), held as a separate glyph.
    static const DesktopGlyph g = make("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M12 7.5v5.5M12 16.5v.01\"/>");
    return g;
}

DesktopGlyph file()
{
    static const DesktopGlyph g = make("<path d=\"M6 3h8l4 4v14H6z\"/><path d=\"M14 3v4h4\"/>");
    return g;
}

}  // namespace ConversationGlyphs
