#include "res/theme/quorvix_colors_x.h"

#include "res/theme/animated_app_theme.h"
#include "res/theme/app_theme.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kStockThemeProperty = "quorvixStockTheme";
constexpr const char* kLightThemeProperty = "quorvixLightTheme";
} // namespace

const QuorvixColors& QuorvixColorsX::colors(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (w->property(kStockThemeProperty).toBool()) return QuorvixColors::fallback();
        if (w->property(kLightThemeProperty).toBool()) return QuorvixColors::light();
    }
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

void QuorvixColorsX::useLightTheme(QWidget* root)
{
    if (!root) return;
    const AppThemeData light = AppTheme::light();
    root->setProperty(kLightThemeProperty, true);
    root->setPalette(light.palette());
    root->setStyleSheet(light.styleSheet());
}
