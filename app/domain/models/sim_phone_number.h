#pragma once

#include <QString>

// The user's own mobile number for cellular calling.
struct SimPhoneNumber {
    QString phoneNumber;
    bool verification = false;  // confirmed with a code

    bool operator==(const SimPhoneNumber&) const = default;
};
