#include "res/strings/custom_localizations_delegate.h"

#include "res/strings/strings_en.h"

namespace {
const StringsEn englishTable;
}

const StringsBase* CustomLocalizationsDelegate::stringsBase = &englishTable;
