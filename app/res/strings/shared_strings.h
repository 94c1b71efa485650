#pragma once

#include "res/strings/strings_table.h"

// The texts that read the same in every language: one definition serves all
// tables (the writing direction is the table's own field).
inline constexpr StringEntry kSharedStrings[] = {
    {StringKey::appName, u"Quorvix"},
    {StringKey::contactTableName, u"Full name"},
    {StringKey::contactTablePhone, u"Phone number"},
    {StringKey::copyright, u"Copyright ©"},
    {StringKey::cvv, u"CVV"},
    {StringKey::cvvLabel, u"CVV:"},
    {StringKey::email, u"Email"},
    {StringKey::extAbbr, u"Ext"},
    {StringKey::fax, u"Fax"},
    {StringKey::faxEmail, u"Fax email"},
    {StringKey::filterAction, u"Filtrar"},
    {StringKey::no, u"No"},
    {StringKey::ok, u"OK"},
    {StringKey::totalLabel, u"Total:"},
};
