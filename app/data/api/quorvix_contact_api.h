#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/quorvix_contact.h"

#include <QList>
#include <QString>

#include <functional>

// The REST client of the business contacts, on the main API with the bearer
// token and the token refresh. Every operation answers once: its value, or
// the error (a ServerException for an unexpected status, a TypeError for a
// malformed answer, a SocketException when the service cannot be reached).
class QuorvixContactAPI {
public:
    template <class T>
    using Answer = std::function<void(T)>;
    using OnFailure = std::function<void(const AppError&)>;

    static constexpr int kPageSize = 50;

    virtual ~QuorvixContactAPI() = default;

    // Page `page` (from 1) of the domain's contacts matching `terms` ("" for
    // all).
    virtual void getContacts(const QString& domainUuid, int page, int limit, const QString& terms,
                             Answer<QList<QuorvixContact>> answer, OnFailure failed) = 0;
    // The created contact: uuid, names and e-mail, without phones.
    virtual void newContact(const QuorvixContact& contact, Answer<QuorvixContact> answer, OnFailure failed) = 0;
    // The stored contact with its phones. A contact without a uuid fails
    // without a request (the transport refuses an empty path value).
    virtual void updateContact(const QuorvixContact& contact, Answer<QuorvixContact> answer, OnFailure failed) = 0;
};
