#pragma once

#include "ui/base/desktop/desktop_glyph.h"

#include <QColor>
#include <QIcon>

// The contact screens' glyphs as icons of one colour (field prefixes, icon
// buttons), drawn sharp on high-density screens.
namespace ContactGlyphs {

QIcon icon(const DesktopGlyph& glyph, const QColor& color, int size);
QIcon menuIcon(WebMenuIcon glyph, const QColor& color, int size);

DesktopGlyph mail();
DesktopGlyph block();
DesktopGlyph moreVertical();
DesktopGlyph personAdd();

}  // namespace ContactGlyphs
