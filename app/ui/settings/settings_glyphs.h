#pragma once

#include "ui/base/desktop/desktop_glyph.h"

// The stroke glyphs of the calling-mode, forwarding and audio-devices pages.
namespace SettingsGlyphs {
DesktopGlyph forwarding();
DesktopGlyph businessNumber();
DesktopGlyph mobileNumber();
DesktopGlyph chevron();
DesktopGlyph lock();
DesktopGlyph alert();
DesktopGlyph closeCircle();
DesktopGlyph microphone();
DesktopGlyph headphones();
DesktopGlyph equaliser();
DesktopGlyph ear();
DesktopGlyph stop();
}  // namespace SettingsGlyphs
