#pragma once

#include "res/strings/strings_table.h"

#include <QString>

// The localized strings table: every text the application shows or hands to
// the operating system for the user. Code reads the table in force from
// CustomLocalizationsDelegate::stringsBase each time it builds a view or a
// message, e.g. CustomLocalizationsDelegate::stringsBase->requiredField().
// After a language change every widget receives QEvent::LanguageChange
// (QuorvixApp::retextAllViews); a view that shows texts sets them again in
// its changeEvent, leaving typed input alone.
//
// The texts live in one data table per language (StringsEn, StringsEs); a
// table that lacks a key does not compile. Reading a text copies nothing: the
// returned QString refers to the table's static data.
class StringsBase {
public:
    virtual ~StringsBase() = default;

    // The language of the table: "en" or "es".
    virtual QString languageCode() const = 0;

#define QUORVIX_STRING_ACCESSOR(name) \
    QString name() const { return text(StringKey::name); }
    QUORVIX_STRING_TEXT_KEYS(QUORVIX_STRING_ACCESSOR)
#undef QUORVIX_STRING_ACCESSOR

    // The writing direction of the language.
    Qt::LayoutDirection textDirection() const { return table_->textDirection; }

    // The members that take one value; the value is joined to the fixed text
    // without any other separator. Numbers are plain decimal digits.
    QString transferUses(int count) const;                    // "1 use" / "12 uses"
    QString providerNotConfigured(const QString& provider) const;
    QString providerTimeout(const QString& provider) const;
    QString callParkedAt(const QString& slot) const;          // "Call parked at " + slot
    QString parkPosition(int position) const;                 // "Position " + position
    QString inCallWith(const QString& name) const;            // "In call with " + name

    // The text of one key (texts and fragments alike).
    QString text(StringKey key) const;

protected:
    constexpr explicit StringsBase(const StringsTable& table) : table_(&table) {}

private:
    const StringsTable* table_;
};
