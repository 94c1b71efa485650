#pragma once

#include "domain/models/phone_number.h"

#include <QList>

// An entry of the computer's own address book. No address-book service
// answers on this platform, so none is ever built; the type keeps the
// contact views' two kinds of contact apart.
struct DeviceContact {
    QList<PhoneNumber> phones;

    bool operator==(const DeviceContact&) const = default;
};
