/*
 * Offers each icon as a function that returns a glyph by value, so a caller keeps its own copy and
 * chooses size and colour when it paints.
 */
#pragma once

#include "ui/base/desktop/desktop_glyph.h"

// The stroke icons of the settings pages and their sub-pages (24 x 24 drawings).
namespace SettingsGlyphs {
DesktopGlyph bellMinus();
DesktopGlyph bellCog();
DesktopGlyph bellOff();
DesktopGlyph callingMode();
DesktopGlyph phoneRing();
DesktopGlyph phoneIncoming();
DesktopGlyph headset();
// A receiver with an arrow to the right; forwarding() draws the arrow towards the upper right
// corner.
DesktopGlyph forward();
DesktopGlyph chart();
DesktopGlyph sms();
DesktopGlyph dollar();
DesktopGlyph shield();
DesktopGlyph sun();
DesktopGlyph moon();
DesktopGlyph halfDisc();
DesktopGlyph translate();
DesktopGlyph help();
DesktopGlyph document();
DesktopGlyph mail();
DesktopGlyph speech();
DesktopGlyph logout();
DesktopGlyph chevronRight();
DesktopGlyph chevronUpDown();
DesktopGlyph lock();
DesktopGlyph domain();
DesktopGlyph info();
DesktopGlyph gear();
DesktopGlyph forwarding();
DesktopGlyph businessNumber();
DesktopGlyph mobileNumber();
// The same drawing as chevronRight().
DesktopGlyph chevron();
DesktopGlyph alert();
DesktopGlyph closeCircle();
DesktopGlyph microphone();
DesktopGlyph headphones();
DesktopGlyph equaliser();
DesktopGlyph ear();
DesktopGlyph stop();
} // namespace SettingsGlyphs
