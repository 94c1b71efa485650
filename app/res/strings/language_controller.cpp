#include "res/strings/language_controller.h"

#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"

#include <QDebug>

#include <exception>

namespace {
AppLocale localeFor(const QString& code)
{
    return code == QLatin1String("es") ? AppLocale::spanish() : AppLocale::english();
}
} // namespace

LanguageController& LanguageController::instance()
{
    static LanguageController controller;
    return controller;
}

void LanguageController::change(const AppLocale& locale)
{
    if (locale_.value() != locale) locale_.add(locale);
}

void LanguageController::load()
{
    AppLocale locale = AppLocale::english();
    try {
        if (const auto& prefs = PlatformServices::current().preferences) {
            const std::optional<QVariant> stored = prefs->value(QString::fromLatin1(kPreferenceKey));
            if (stored) locale = localeFor(stored->toString());
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "[LanguageController] cannot read the language:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[LanguageController] cannot read the language";
    }
    change(locale);
}

void LanguageController::setLanguage(const QString& code)
{
    const AppLocale target = localeFor(code);
    if (target.languageCode == locale_.value().languageCode) return;
    change(target);
    try {
        if (const auto& prefs = PlatformServices::current().preferences)
            prefs->setValue(QString::fromLatin1(kPreferenceKey), target.languageCode);
    } catch (const std::exception& e) {
        qWarning().noquote() << "[LanguageController] cannot store the language:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[LanguageController] cannot store the language";
    }
}
