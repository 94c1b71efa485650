#pragma once

#include "ui/base/desktop/desktop_glyph.h"

// The drawings of the attachment tiles and the attachment strip.
class MediaGlyphs {
public:
    static DesktopGlyph download();
    static DesktopGlyph brokenImage();
    static DesktopGlyph file();
    static DesktopGlyph audioTrack();
    static DesktopGlyph movie();
    static DesktopGlyph pdfFile();
    static DesktopGlyph personAdd();
    static DesktopGlyph share();
    static DesktopGlyph folder();
    static DesktopGlyph save();
};
