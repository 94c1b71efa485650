#pragma once

#include "res/theme/quorvix_colors.h"

#include <QPalette>
#include <QString>

// One theme of the application: a few toolkit-level colours and its colour
// table. Mapped onto Qt as an application palette plus one application style
// sheet, both generated from these values (screens never hard-code colours).
struct AppThemeData {
    enum class Brightness { light, dark };

    struct ColorScheme {
        QColor primary, onPrimary, secondary, onSecondary, error, onError;
        QColor surface, onSurface, outline, outlineVariant, background, onBackground;
    };
    struct AppBar {
        QColor background;
        QColor iconColor;
        bool darkStatusIcons = true;
    };

    Brightness brightness = Brightness::light;
    QColor primaryColor;
    QColor scaffoldBackground;
    QColor hintColor;
    ColorScheme colorScheme;
    AppBar appBar;
    QuorvixColors colors; // the theme's extension

    // Every colour moved towards `other` at `t` (0..1); the brightness flips halfway.
    AppThemeData lerp(const AppThemeData& other, double t) const;

    QPalette palette() const;
    QString styleSheet() const;
};
