/*
 * Declares the fax client over two shared network objects, which it keeps alive and hands to the
 * request lambdas; there is no other state, so calls do not depend on each other or on their
 * order.
 */
#pragma once

#include "data/api/fax_api.h"

#include <memory>

class BaseApi;
class NetworkHandler;

class FaxApiImpl : public FaxApi {
public:
    FaxApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi);

    /* The pageSize parameter exists to match the interface; the request uses FaxApi::kPageSize
       instead. */
    void getFaxList(bool outbox, const QString& domainUuid, int page, int pageSize, const QString& terms,
                    Answer<QList<FaxModel>> answer, OnFailure failed) override;
    void getFaxConfigurations(const QString& domainUuid, Answer<QList<FaxConfiguration>> answer,
                              OnFailure failed) override;
    void getFaxDocument(const QString& faxFileUuid, const DocumentModel& document, Answer<QString> answer,
                        OnFailure failed) override;
    void updateFaxConfiguration(const FaxConfiguration& configuration, Answer<bool> answer,
                                OnFailure failed) override;
    void sendNewFax(const NewFaxModel& newFax, Answer<bool> answer, OnFailure failed) override;
    void resendFax(const QString& faxFileUuid, const QString& destination, Answer<bool> answer,
                   OnFailure failed) override;

private:
    /* Copied into the request lambdas, so the handler can outlive this client while a request is
       pending. */
    std::shared_ptr<NetworkHandler> network_;
    std::shared_ptr<BaseApi> baseApi_;
};
