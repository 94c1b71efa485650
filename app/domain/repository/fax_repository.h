#pragma once

#include "domain/models/document_model.h"
#include "domain/models/fax_configuration.h"
#include "domain/models/fax_model.h"
#include "domain/models/new_fax_model.h"
#include "domain/exceptions/server_exception.h"
#include "domain/result.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the fax screens call: the received and sent faxes with paging and
// search, the domain's fax lines, fax documents, sending, resending and
// editing a fax line. Decides between the service and the offline copy by
// the network status. Every operation answers once, on the event loop, and
// never throws: a failure is a ResultError (the localized no-network text
// when the service cannot be reached, otherwise the caught error, usually a
// ServerException whose code the screens may read: 424 is a document still
// being transmitted).
class FaxRepository {
public:
    template <class T>
    using Answer = std::function<void(Result<T>)>;

    virtual ~FaxRepository() = default;

    // One page (from 1) of the sent (`outbox`) or received faxes, 15 a page.
    // Offline: the offline copy, newest first, without the search.
    virtual void getFaxes(bool outbox, int page, int pageSize, const QString& terms, Answer<QList<FaxModel>> done) = 0;
    // The domain's fax lines (at most 50 offline).
    virtual void getFaxConfigurations(int page, int limit, Answer<QList<FaxConfiguration>> done) = 0;
    // Downloads a fax document; answers the local path of the saved PDF.
    virtual void getFaxDocument(const QString& faxFileUuid, const DocumentModel& document, Answer<QString> done) = 0;
    // True when the service accepted the fax.
    virtual void sendNewFax(const NewFaxModel& newFax, Answer<bool> done) = 0;
    // True when the service accepted the resend; fails at once offline.
    virtual void resendFax(const QString& faxFileUuid, const QString& destination, Answer<bool> done) = 0;
    // True when the service saved the line.
    virtual void updateFaxConfiguration(const FaxConfiguration& configuration, Answer<bool> done) = 0;

    // Forgets what this repository keeps of the signed-in account: the
    // offline copy of the fax lists and fax lines. Answers that arrive
    // afterwards for requests made before are not written to it. Called at
    // sign-out and at a domain change. False when the copy could not be
    // emptied (the failure is logged).
    virtual bool cleanCache() = 0;

    // What the fax screens show for a failed document download when it is not
    // the usual error text: the "unavailable while transmitting" text for a
    // document the service cannot serve yet (424).
    static std::optional<QString> documentErrorText(const AppError& error)
    {
        const auto* server = error.as<ServerException>();
        if (server && server->code() == kDocumentInTransmission)
            return CustomLocalizationsDelegate::stringsBase->unableFaxDocument();
        return std::nullopt;
    }
    static constexpr int kDocumentInTransmission = 424;
};
