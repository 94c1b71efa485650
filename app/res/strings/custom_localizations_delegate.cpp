/*
 * Keeps one table per language and decides which of them the program reads. A requested locale is
 * narrowed by resolve to a listed one, and load then points the shared stringsBase at the matching
 * table. English, the first table, is the fallback throughout.
 */
#include "res/strings/custom_localizations_delegate.h"

#include "res/strings/strings_en.h"
#include "res/strings/strings_es.h"

#include <algorithm>

namespace {
constinit const StringsEn kEnglish;
constinit const StringsEs kSpanish;
// Every language the application speaks, the default first. A new language
// is one more table here.
constexpr const StringsBase* kTables[] = {&kEnglish, &kSpanish};
} // namespace

// Set at compile time to a constant-initialized table, so texts can be read even while other
// static objects are being constructed.
const StringsBase* CustomLocalizationsDelegate::stringsBase = &kEnglish;

const std::vector<AppLocale>& CustomLocalizationsDelegate::supportedLocales()
{
    static const std::vector<AppLocale> locales = [] {
        std::vector<AppLocale> list;
        for (const StringsBase* table : kTables) list.emplace_back(table->languageCode());
        return list;
    }();
    return locales;
}

bool CustomLocalizationsDelegate::isSupported(const AppLocale& locale) const
{
    return std::any_of(supportedLocales().begin(), supportedLocales().end(), [&](const AppLocale& supported) {
        return supported.languageCode == locale.languageCode &&
               (supported.countryCode.isEmpty() || supported.countryCode == locale.countryCode);
    });
}

const StringsBase* CustomLocalizationsDelegate::load(const AppLocale& locale) const
{
    const StringsBase* table = kTables[0];
    for (const StringsBase* candidate : kTables) {
        // The table's code is compared as it stands with the locale's canonical one, so a table
        // must report a current code such as "he", not "iw", to be found.
        if (candidate->languageCode() == locale.languageCode) table = candidate;
    }
    stringsBase = table;
    return table;
}

bool CustomLocalizationsDelegate::shouldReload(const CustomLocalizationsDelegate&) const
{
    return false;
}

AppLocale CustomLocalizationsDelegate::resolve(const std::optional<AppLocale>& locale,
                                               const std::vector<AppLocale>& supported)
{
    // With English and Spanish listed, "es-MX" passes this check because Spanish is supported
    // without a country, is not listed itself, and ends as "es"; "fr" stops here and gives
    // English.
    if (!locale || !CustomLocalizationsDelegate().isSupported(*locale)) return AppLocale::english();
    const auto listed = [&](const AppLocale& l) { return std::find(supported.begin(), supported.end(), l) != supported.end(); };
    if (listed(*locale)) return *locale;
    const AppLocale bare(locale->languageCode);
    if (listed(bare)) return bare;
    return AppLocale::english();
}
