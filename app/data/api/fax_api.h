#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/document_model.h"
#include "domain/models/fax_configuration.h"
#include "domain/models/fax_model.h"
#include "domain/models/new_fax_model.h"

#include <QList>
#include <QString>

#include <functional>

// The REST client of faxes, on the main API base. Every operation answers
// once, with its value or with the error: a ServerException for an
// unexpected status, a TypeError for a malformed answer, a SocketException
// when the service cannot be reached.
class FaxApi {
public:
    template <class T>
    using Answer = std::function<void(T)>;
    using OnFailure = std::function<void(const AppError&)>;

    static constexpr int kPageSize = 15;

    virtual ~FaxApi() = default;

    // One page of the sent (`outbox`) or received faxes; always 15 a page.
    virtual void getFaxList(bool outbox, const QString& domainUuid, int page, int pageSize, const QString& terms,
                            Answer<QList<FaxModel>> answer, OnFailure failed) = 0;
    virtual void getFaxConfigurations(const QString& domainUuid, Answer<QList<FaxConfiguration>> answer,
                                      OnFailure failed) = 0;
    // Saves the document under the download folder; answers its path.
    virtual void getFaxDocument(const QString& faxFileUuid, const DocumentModel& document, Answer<QString> answer,
                                OnFailure failed) = 0;
    virtual void updateFaxConfiguration(const FaxConfiguration& configuration, Answer<bool> answer,
                                        OnFailure failed) = 0;
    // Multipart upload: true for 201, false for another success status. A
    // failed upload fails with ServerException::fromString (no code when no
    // answer came at all).
    virtual void sendNewFax(const NewFaxModel& newFax, Answer<bool> answer, OnFailure failed) = 0;
    virtual void resendFax(const QString& faxFileUuid, const QString& destination, Answer<bool> answer,
                           OnFailure failed) = 0;
};
