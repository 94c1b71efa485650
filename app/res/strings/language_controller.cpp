/*
 * Holds the one current language of the process, starting in English. Both load and setLanguage
 * reduce a code to English or Spanish and pass it through change, which publishes only a different
 * value; only setLanguage writes the preference.
 */
#include "res/strings/language_controller.h"

#include "utils/stored_preference.h"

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
    // Without this comparison, loading a stored "en" at start would publish English again.
    if (locale_.value() != locale) locale_.add(locale);
}

void LanguageController::load()
{
    const std::optional<QVariant> stored = StoredPreference::read(kPreferenceKey, "LanguageController", "language");
    change(stored ? localeFor(stored->toString()) : AppLocale::english());
}

void LanguageController::setLanguage(const QString& code)
{
    const AppLocale target = localeFor(code);
    if (target.languageCode == locale_.value().languageCode) return;
    change(target);
    // The reduced code is stored, not the argument: with Spanish in force, "fr" saves "en".
    StoredPreference::write(kPreferenceKey, target.languageCode, "LanguageController", "language");
}
