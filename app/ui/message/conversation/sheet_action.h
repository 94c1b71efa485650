#pragma once

#include "ui/base/desktop/desktop_glyph.h"

#include <QString>

#include <functional>

// One row of a tapped piece's action sheet.
struct SheetAction {
    DesktopGlyph icon;
    QString label;
    std::function<void()> action;
};
