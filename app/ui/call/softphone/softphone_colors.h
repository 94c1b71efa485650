#pragma once

#include "res/theme/quorvix_colors.h"

#include <QColor>

#include <functional>

// A colour taken from the theme's table when a view paints, so it follows a
// theme change: a slot, optionally at an opacity.
using SoftphoneColor = std::function<QColor(const QuorvixColors&)>;

inline SoftphoneColor softphoneSlot(QuorvixColors::Slot slot, int percent = 100)
{
    return [slot, percent](const QuorvixColors& c) {
        QColor color = c.*slot;
        if (percent != 100) color.setAlphaF(color.alphaF() * percent / 100.0);
        return color;
    };
}
