#pragma once

#include <QString>

#include <optional>

// One number of a business contact.
struct PhoneNumber {
    std::optional<QString> phoneLabel;  // "mobile", "work", … as the user typed it
    QString phoneNumber;                 // as stored; "" when the service sends none

    bool operator==(const PhoneNumber&) const = default;
};
