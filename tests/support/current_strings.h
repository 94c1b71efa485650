#pragma once

#include "res/strings/custom_localizations_delegate.h"

// The texts of the current language, as the views show them.
inline const StringsBase& s()
{
    return *CustomLocalizationsDelegate::stringsBase;
}
