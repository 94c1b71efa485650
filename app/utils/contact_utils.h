#pragma once

#include "domain/models/base_contact.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Which business contact, if any, owns a phone number: the caller and callee
// names of calls, a conversation's contact. Every answer arrives once, later
// on the event loop; a lookup never fails towards its caller.
class ContactUtils {
public:
    using Found = std::function<void(std::optional<BaseContact>)>;

    virtual ~ContactUtils() = default;

    // The first business contact with a phone whose last ten digits are the
    // number's; no value when none matches, for a number of nine characters
    // or fewer (after a leading "+" and the digit after it) and on failure.
    virtual void existQuorvixContact(const QString& number, Found found) = 0;
    // The computer's address book: no value on this platform.
    virtual void existContactInPhone(const QString& number, Found found) = 0;
    // The computer's address book: an empty list on this platform.
    virtual void getPhoneContacts(std::function<void(QList<BaseContact>)> answer) = 0;
};
