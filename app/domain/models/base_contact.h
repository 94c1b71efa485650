#pragma once

#include "domain/models/device_contact.h"
#include "domain/models/quorvix_contact.h"

#include <QString>

#include <optional>
#include <variant>

// The contact shown beside a call, a voicemail, a history entry or a
// conversation: exactly one business contact or one address-book entry.
class BaseContact {
public:
    explicit BaseContact(QuorvixContact contact) : value_(std::move(contact)) {}
    explicit BaseContact(DeviceContact deviceContact) : value_(std::move(deviceContact)) {}

    // The business contact, or null for an address-book entry.
    const QuorvixContact* contact() const { return std::get_if<QuorvixContact>(&value_); }
    // The address-book entry, or null for a business contact.
    const DeviceContact* deviceContact() const { return std::get_if<DeviceContact>(&value_); }

    // The business contact's display name; "#" for an address-book entry.
    QString displayName() const;
    // The first letters of the trimmed given and family names in capitals;
    // "#" when both are empty and for an address-book entry.
    QString fullInitials() const;
    // The business contact's uuid; absent for an address-book entry.
    std::optional<QString> id() const;

    bool operator==(const BaseContact&) const = default;

private:
    std::variant<QuorvixContact, DeviceContact> value_;
};
