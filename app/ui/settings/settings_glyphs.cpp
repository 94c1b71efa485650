#include "ui/settings/settings_glyphs.h"

namespace SettingsGlyphs {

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

DesktopGlyph chevron()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M9 6l6 6-6 6\"/>");
}

DesktopGlyph lock()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"5\" y=\"11\" width=\"14\" height=\"10\" rx=\"2\"/><path d=\"M8 11V8a4 4 0 0 1 8 0v3\"/>");
}

DesktopGlyph alert()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M12 7.5v5.5M12 16.5v.01\"/>");
}

DesktopGlyph closeCircle()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M9 9l6 6M15 9l-6 6\"/>");
}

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

}  // namespace SettingsGlyphs
