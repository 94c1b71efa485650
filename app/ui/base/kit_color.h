#pragma once

#include <QColor>

// `color` with its opacity set to `percent` (0..100).
inline QColor withOpacity(QColor color, int percent)
{
    color.setAlphaF(percent / 100.0);
    return color;
}
