#pragma once

#include <QColor>

// The sign-in layout's own colours: it keeps them whatever the user's theme.
namespace LoginPalette {
inline QColor brandStart() { return QColor(0x4F, 0x46, 0xE5); }  // gradient of buttons and tiles
inline QColor brandEnd() { return QColor(0x7C, 0x3A, 0xED); }
inline QColor panelStart() { return QColor(0x31, 0x2E, 0x81); }  // brand panel, top left
inline QColor fieldFill() { return QColor(0xF6, 0xF7, 0xFA); }
inline QColor idleBorder() { return QColor(0xE5, 0xE8, 0xF0); }
inline QColor focus() { return QColor(0x4F, 0x46, 0xE5); }
inline QColor error() { return QColor(0xDC, 0x26, 0x26); }
inline QColor mainText() { return QColor(0x0D, 0x1B, 0x32); }
inline QColor secondaryText() { return QColor(0x54, 0x61, 0x7A); }
inline QColor icon() { return QColor(0x8B, 0x93, 0xA6); }  // icons and the footer
inline QColor hint() { return QColor(0x9A, 0xA3, 0xB8); }
inline QColor disabledButton() { return QColor(0x9C, 0xA3, 0xAF); }
inline QColor lilac() { return QColor(0xE9, 0xD5, 0xFF); }
inline QColor purpleBlob() { return QColor(0x58, 0x1C, 0x87); }
inline QColor panelBackground() { return QColor(Qt::white); }

// `color` at `percent` opacity.
inline QColor withAlpha(QColor color, int percent)
{
    color.setAlphaF(percent / 100.0);
    return color;
}
}  // namespace LoginPalette
