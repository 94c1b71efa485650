#pragma once

#include "domain/models/quorvix_contact.h"

#include <QList>

// The business contacts mirrored into the cache database's "contactTable":
// one row per contact, "dataId" its uuid and "definition" its cache form as
// JSON text. Each write runs in one transaction (a failed one leaves the
// table as it was) and throws DatabaseException on failure.
class QuorvixContactDAO {
public:
    virtual ~QuorvixContactDAO() = default;

    // Replaces the table's content with `contacts`, in order.
    virtual bool insertContacts(const QList<QuorvixContact>& contacts) = 0;
    // Adds one row.
    virtual bool insertNewContact(const QuorvixContact& contact) = 0;
    // Replaces the rows of the contact's uuid with one new row.
    virtual bool updateContact(const QuorvixContact& contact) = 0;
};
