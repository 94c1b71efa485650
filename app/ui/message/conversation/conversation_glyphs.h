/*
 * Declares one function per drawing; each takes no arguments and returns a DesktopGlyph by value,
 * which the caller paints into a rectangle and in a colour of its own choice.
 */
#pragma once

#include "ui/base/desktop/desktop_glyph.h"

// The stroke drawings of the conversation screen.
namespace ConversationGlyphs {

DesktopGlyph send();
DesktopGlyph attach();
DesktopGlyph chevronDown();
DesktopGlyph moreVertical();
DesktopGlyph personAdd();
DesktopGlyph document();
DesktopGlyph copy();
DesktopGlyph tick();
DesktopGlyph doubleTick();
DesktopGlyph errorMark();
DesktopGlyph pencil();
DesktopGlyph replyArrow();
DesktopGlyph upload();
DesktopGlyph clock();
DesktopGlyph link();
DesktopGlyph textCursor();
DesktopGlyph trash();
DesktopGlyph alertCircle();
DesktopGlyph file();

}  // namespace ConversationGlyphs
