#pragma once

#include "res/strings/app_locale.h"

// The toolkit's own texts for its standard controls and dialogs (Qt's
// translations, when installed) in the application's language.
class ToolkitLocalizations {
public:
    // Installs Qt's translation of `locale`'s language, or removes it for
    // English; a missing translation leaves Qt's English texts. Answers
    // whether a translation is in force afterwards.
    static bool load(const AppLocale& locale);
};
