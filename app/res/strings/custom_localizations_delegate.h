#pragma once

#include "res/strings/app_locale.h"
#include "res/strings/strings_base.h"

#include <optional>
#include <vector>

// The localisation source of the strings table: decides which languages are
// supported, resolves a requested locale and publishes the table of the
// chosen language in `stringsBase`, through which all code reads its texts.
class CustomLocalizationsDelegate {
public:
    // The table in force: English until the saved language loads.
    static const StringsBase* stringsBase;

    // English ("en") and Spanish ("es"), both without a country, in this order.
    static const std::vector<AppLocale>& supportedLocales();

    // True when a supported locale has the same language and either the same
    // country or none.
    bool isSupported(const AppLocale& locale) const;
    // The table of the locale's language (English for any other language);
    // it is stored in `stringsBase` before it is returned.
    const StringsBase* load(const AppLocale& locale) const;
    // Replacing the delegate never reloads the table by itself.
    bool shouldReload(const CustomLocalizationsDelegate& old) const;

    // The locale the application view uses for a requested one: none or an
    // unsupported one → English; the locale itself when listed; else its bare
    // language when listed; else English.
    static AppLocale resolve(const std::optional<AppLocale>& locale, const std::vector<AppLocale>& supported);
};
