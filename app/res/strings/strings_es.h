#pragma once

#include "res/strings/strings_base.h"

extern const StringsTable kStringsTableEs;

// The Spanish strings table. Holds no state: every instance reads the same
// constant table.
class StringsEs final : public StringsBase {
public:
    constexpr StringsEs() : StringsBase(kStringsTableEs) {}
    QString languageCode() const override { return QStringLiteral("es"); }
};
