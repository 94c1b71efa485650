#pragma once

#include "ui/base/desktop/desktop_glyph.h"

// The glyphs of the recording player.
class AudioPlayerGlyphs {
public:
    static DesktopGlyph microphone();
    static DesktopGlyph phoneInTalk();
    static DesktopGlyph play();
    static DesktopGlyph pause();
    // A turning arrow with "15" inside: back or forward 15 seconds.
    static DesktopGlyph back15();
    static DesktopGlyph forward15();
};
