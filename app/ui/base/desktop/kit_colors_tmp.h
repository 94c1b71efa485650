#pragma once
// TEMPORARY until the colour table lands: light palette values only.
#include <QColor>
class QWidget;
struct KitColorsTmp {
    QColor primary{0x1D4ED8}, pageBackground{0xF9F9FC}, cardBackground{0xFFFFFF}, popupBackground{0xFFFFFF},
        fieldBackground{0xEEF1F7}, border{0xE5E8F0}, textPrimary{0x0D1B32}, textSecondary{0x8B93A6},
        textTertiary{0x54617A}, textDisabled{0x9AA3B8}, barBackground{0xFFFFFF};
};
namespace QuorvixColorsX {
inline const KitColorsTmp& colors(const QWidget*) { static const KitColorsTmp c; return c; }
}
