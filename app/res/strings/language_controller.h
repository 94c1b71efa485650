#pragma once

#include "res/strings/app_locale.h"
#include "utils/rx/behavior_subject.h"

#include <QString>

// The user's language, kept in the preference "app_language" ("en" or "es";
// anything else or nothing means English). The application never follows the
// desktop's language. Listeners of `locale()` are told only when it changes.
class LanguageController {
public:
    static constexpr const char* kPreferenceKey = "app_language";

    static LanguageController& instance();

    // Reads the stored language; never fails (an unreadable store gives English).
    void load();
    // "es" chooses Spanish, any other code English. Listeners first, then the
    // store; the current language does nothing; a failing store is ignored.
    void setLanguage(const QString& code);

    // "en" or "es": the language picker ticks this entry.
    QString languageCode() const { return locale_.value().languageCode; }
    AppLocale current() const { return locale_.value(); }
    BehaviorSubject<AppLocale>& locale() { return locale_; }

    // For tests: back to the state of a fresh process.
    void resetForTesting() { locale_.add(AppLocale::english()); }

private:
    LanguageController() : locale_(AppLocale::english()) {}
    void change(const AppLocale& locale);

    BehaviorSubject<AppLocale> locale_;
};
