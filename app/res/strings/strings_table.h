#pragma once

#include "res/strings/string_key.h"

#include <Qt>

#include <array>
#include <span>
#include <string_view>

// One text of a language table.
struct StringEntry {
    StringKey key;
    std::u16string_view text;
};

// A complete language table: one text for every key, indexed by key.
struct StringsTable {
    std::u16string_view languageCode;
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    std::array<std::u16string_view, kStringKeyCount> texts{};

    constexpr std::u16string_view operator[](StringKey key) const { return texts[static_cast<std::size_t>(key)]; }
};

// Builds a language table from the texts both languages share and the
// language's own texts. Evaluated while compiling: a key given twice, a key
// missing from the table or an empty text stops the build here.
consteval StringsTable buildStringsTable(std::u16string_view languageCode, Qt::LayoutDirection direction,
                                         std::span<const StringEntry> shared, std::span<const StringEntry> own)
{
    StringsTable table{languageCode, direction, {}};
    std::array<bool, kStringKeyCount> seen{};
    for (const auto part : {shared, own}) {
        for (const StringEntry& entry : part) {
            const auto index = static_cast<std::size_t>(entry.key);
            if (seen[index]) throw "a key appears twice in a strings table";
            if (entry.text.empty()) throw "a strings table holds an empty text";
            seen[index] = true;
            table.texts[index] = entry.text;
        }
    }
    for (const bool present : seen) {
        if (!present) throw "a key is missing from a strings table";
    }
    return table;
}
