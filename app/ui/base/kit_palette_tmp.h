#pragma once
// Stand-in for the theme's colour table while it is being built elsewhere:
// light values only. Replaced by QuorvixColorsX::colors once it exists.
#include <QColor>
class QWidget;
struct KitPaletteTmp {
    QColor primary{0x1D4ED8}, barBackground{0xFFFFFF}, pageBackground{0xF9F9FC}, cardBackground{0xFFFFFF},
        popupBackground{0xFFFFFF}, fieldBackground{0xEEF1F7}, border{0xE5E8F0}, divider{0xE5E8F0},
        textPrimary{0x0D1B32}, textSecondary{0x8B93A6}, textTertiary{0x54617A}, textHeading{0x0D1B32},
        textDisabled{0x9AA3B8}, error{0xDC2626}, warning{0xB45309};
};
inline const KitPaletteTmp& kitColors(const QWidget*)
{
    static const KitPaletteTmp c;
    return c;
}
