#pragma once

#include "domain/models/phone_number.h"
#include "domain/models/quorvix_contact.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// JSON forms of the business contacts. Reads raise TypeError when a member
// has the wrong type; absent members never fail.
class QuorvixContactConverter {
public:
    // The service's full form (list items, the update answer, and the form
    // a call or voicemail embeds). "phones" may be absent or null (no
    // phones), a list of phone objects, or a text holding such a list.
    static QuorvixContact quorvixContactFromJson(const QJsonObject& json);
    static PhoneNumber phoneNumberFromJson(const QJsonObject& json);
    // The answer of a create: the names, the e-mail and the uuid; never phones.
    static QuorvixContact newQuorvixContactFromJson(const QJsonObject& json);
    // The body of a create or an update: the given and family names, the
    // e-mail and the phones as numbers only.
    static QJsonObject newQuorvixContactToJson(const QuorvixContact& contact);
    // The cache form: the uuid, the three names, the e-mail and the phones
    // as in the body.
    static QJsonObject quorvixContactToJsonForLS(const QuorvixContact& contact);
    // One {"phoneNumber": number} per phone, in order.
    static QJsonArray phonesToJson(const QList<PhoneNumber>& phones);
};
