#include "res/theme/theme_controller.h"

#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"

#include <QDebug>

#include <exception>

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
    ThemeMode mode = ThemeMode::light;
    try {
        if (const auto& prefs = PlatformServices::current().preferences) {
            const std::optional<QVariant> stored = prefs->value(QString::fromLatin1(kPreferenceKey));
            const QString value = stored ? stored->toString() : QString();
            if (value == QLatin1String("dark")) mode = ThemeMode::dark;
            else if (value == QLatin1String("system")) mode = ThemeMode::system;
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "[ThemeController] cannot read the theme:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[ThemeController] cannot read the theme";
    }
    change(mode);
}

void ThemeController::setMode(ThemeMode mode)
{
    if (mode_.value() == mode) return;
    change(mode);
    try {
        if (const auto& prefs = PlatformServices::current().preferences)
            prefs->setValue(QString::fromLatin1(kPreferenceKey), storedValue(mode));
    } catch (const std::exception& e) {
        qWarning().noquote() << "[ThemeController] cannot store the theme:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[ThemeController] cannot store the theme";
    }
}
