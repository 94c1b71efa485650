#pragma once

#include "res/strings/strings_base.h"

extern const StringsTable kStringsTableEn;

// The English strings table. Holds no state: every instance reads the same
// constant table.
class StringsEn final : public StringsBase {
public:
    constexpr StringsEn() : StringsBase(kStringsTableEn) {}
    QString languageCode() const override { return QStringLiteral("en"); }
};
