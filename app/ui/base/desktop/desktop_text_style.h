#pragma once

#include <QColor>
#include <QFont>

// A text style of the desktop kit: the font and the colour to draw it in.
struct DesktopTextStyle {
    QFont font;
    QColor color;
};
