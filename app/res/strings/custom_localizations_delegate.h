#pragma once

#include "res/strings/strings_base.h"

// Holds the strings table in force. English until the saved language loads.
class CustomLocalizationsDelegate {
public:
    static const StringsBase* stringsBase;
};
