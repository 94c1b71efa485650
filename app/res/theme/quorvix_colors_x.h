#pragma once

#include "res/theme/quorvix_colors.h"

class QWidget;

// Reads the colour table of the theme a view sits under: the application's
// current table (mid-animation during a theme change), or the fallback
// palette inside a subtree marked as built under a stock toolkit theme.
// Call it every time you paint; never keep the result.
class QuorvixColorsX {
public:
    static const QuorvixColors& colors(const QWidget* context = nullptr);

    // Marks `root` and everything below it as living under a stock theme that
    // carries no colour table.
    static void markStockTheme(QWidget* root, bool stock = true);
    static bool isUnderStockTheme(const QWidget* context);
};
