#pragma once

#include "domain/models/phone_number.h"

#include <QList>
#include <QString>

#include <optional>

// One business contact of the domain's shared address book.
struct QuorvixContact {
    std::optional<QString> contactUuid;
    std::optional<QString> contactNameGiven;
    std::optional<QString> contactNameMiddle;
    std::optional<QString> contactNameFamily;
    std::optional<QString> contactEmail;
    QList<PhoneNumber> phones;

    // The given name; with a family name, "Given Family" with each word
    // capitalised. When that is empty or blank: the first phone in display
    // form, or "" for a contact without names and phones.
    QString displayName() const;

    bool operator==(const QuorvixContact&) const = default;
};
