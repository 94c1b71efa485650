#include "ui/base/audio/audio_player_glyphs.h"

DesktopGlyph AudioPlayerGlyphs::microphone()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"9\" y=\"2.5\" width=\"6\" height=\"11.5\" rx=\"3\"/>"
        "<path d=\"M5.5 11a6.5 6.5 0 0 0 13 0\"/><path d=\"M12 17.5v4M8.5 21.5h7\"/>");
}

DesktopGlyph AudioPlayerGlyphs::phoneInTalk()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M20 15.9v2.6a1.8 1.8 0 0 1-2 1.8 17.6 17.6 0 0 1-7.7-2.7 17.3 17.3 0 0 1-5.3-5.3A17.6 17.6 0 0 1 2.3 "
        "4.5 1.8 1.8 0 0 1 4.1 2.5h2.6a1.8 1.8 0 0 1 1.8 1.5c.1.9.3 1.7.6 2.5a1.8 1.8 0 0 1-.4 1.9L7.6 9.5a14.2 14.2 0 0 "
        "0 5.3 5.3l1.1-1.1a1.8 1.8 0 0 1 1.9-.4c.8.3 1.6.5 2.5.6a1.8 1.8 0 0 1 1.6 2z\"/>"
        "<path d=\"M14.5 2.8a7 7 0 0 1 6.2 6.2\"/><path d=\"M14.3 6.2a3.6 3.6 0 0 1 3.1 3.1\"/>");
}

DesktopGlyph AudioPlayerGlyphs::play()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M7 4.5v15l12.5-7.5z\" fill=\"#000\"/>");
}

DesktopGlyph AudioPlayerGlyphs::pause()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"6\" y=\"4.5\" width=\"4\" height=\"15\" rx=\"1\" fill=\"#000\"/>"
        "<rect x=\"14\" y=\"4.5\" width=\"4\" height=\"15\" rx=\"1\" fill=\"#000\"/>");
}

DesktopGlyph AudioPlayerGlyphs::back15()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M4.5 12a7.5 7.5 0 1 0 2.2-5.3\"/><path d=\"M5.5 2.8v4h4\"/>"
        "<path d=\"M9.3 10.2l1.2-.7v5\" stroke-width=\"1.4\"/>"
        "<path d=\"M15.2 9.5h-2.4l-.3 2.4c.4-.3.9-.4 1.4-.3a1.4 1.4 0 0 1 0 2.8c-.6 0-1.1-.3-1.4-.7\" "
        "stroke-width=\"1.4\"/>");
}

DesktopGlyph AudioPlayerGlyphs::forward15()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M19.5 12a7.5 7.5 0 1 1-2.2-5.3\"/><path d=\"M18.5 2.8v4h-4\"/>"
        "<path d=\"M9.3 10.2l1.2-.7v5\" stroke-width=\"1.4\"/>"
        "<path d=\"M15.2 9.5h-2.4l-.3 2.4c.4-.3.9-.4 1.4-.3a1.4 1.4 0 0 1 0 2.8c-.6 0-1.1-.3-1.4-.7\" "
        "stroke-width=\"1.4\"/>");
}
