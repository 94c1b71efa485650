#include "res/theme/theme_controller.h"

#include "utils/stored_preference.h"

ThemeController& ThemeController::instance()
{
    static ThemeController controller;
    return controller;
}

QString ThemeController::storedValue(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system: return QStringLiteral("system");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::light: break;
    }
    return QStringLiteral("light");
}

void ThemeController::change(ThemeMode mode)
{
    if (mode_.value() != mode) mode_.add(mode);
}

void ThemeController::load()
{
    const std::optional<QVariant> stored = StoredPreference::read(kPreferenceKey, "ThemeController", "theme");
    const QString value = stored ? stored->toString() : QString();
    ThemeMode mode = ThemeMode::light;
    if (value == QLatin1String("dark")) mode = ThemeMode::dark;
    else if (value == QLatin1String("system")) mode = ThemeMode::system;
    change(mode);
}

void ThemeController::setMode(ThemeMode mode)
{
    if (mode_.value() == mode) return;
    change(mode);
    StoredPreference::write(kPreferenceKey, storedValue(mode), "ThemeController", "theme");
}
