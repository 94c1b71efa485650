#include "res/theme/quorvix_colors_x.h"

#include "res/theme/animated_app_theme.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kStockThemeProperty = "quorvixStockTheme";
}

const QuorvixColors& QuorvixColorsX::colors(const QWidget* context)
{
    if (isUnderStockTheme(context)) return QuorvixColors::fallback();
    return AnimatedAppTheme::instance().current().colors;
}

void QuorvixColorsX::markStockTheme(QWidget* root, bool stock)
{
    if (root) root->setProperty(kStockThemeProperty, stock);
}

bool QuorvixColorsX::isUnderStockTheme(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (w->property(kStockThemeProperty).toBool()) return true;
    }
    return false;
}
