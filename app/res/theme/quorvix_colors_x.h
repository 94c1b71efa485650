#pragma once

#include "res/theme/quorvix_colors.h"

class QWidget;

// Reads the colour table of the theme a view sits under: the application's
// current table (mid-animation during a theme change), or the fallback
// palette inside a subtree marked as built under a stock toolkit theme, or
// the light table inside a subtree that always uses the light theme.
// Call it every time you paint; never keep the result.
class QuorvixColorsX {
public:
    static const QuorvixColors& colors(const QWidget* context = nullptr);

    // Marks `root` and everything below it as living under a stock theme that
    // carries no colour table.
    static void markStockTheme(QWidget* root, bool stock = true);
    static bool isUnderStockTheme(const QWidget* context);

    // Builds `root` and everything below it under AppTheme::light whatever
    // the theme mode (the sign-in layout): its own palette and style sheet,
    // and the light table for views that paint themselves.
    static void useLightTheme(QWidget* root);
};
