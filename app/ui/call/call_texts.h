#pragma once

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"

#include <QString>

#include <functional>

// A text of the strings table read when it is shown, so a view that keeps
// it follows a language change.
inline std::function<QString()> callText(StringKey key)
{
    return [key] { return CustomLocalizationsDelegate::stringsBase->text(key); };
}

// The table in force.
inline const StringsBase& callStrings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}
