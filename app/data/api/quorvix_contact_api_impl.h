/*
 * Declares the HTTP implementation of the contacts interface, which shares ownership of the
 * recovery layer and the transport with its creator. Forward declarations are enough for the
 * shared pointers, so including this header does not pull in the network code.
 */
#pragma once

#include "data/api/quorvix_contact_api.h"

#include <memory>

class BaseApi;
class NetworkHandler;

class QuorvixContactAPIImpl : public QuorvixContactAPI {
public:
    QuorvixContactAPIImpl(std::shared_ptr<BaseApi> baseApi, std::shared_ptr<NetworkHandler> networkHandler);

    void getContacts(const QString& domainUuid, int page, int limit, const QString& terms,
                     Answer<QList<QuorvixContact>> answer, OnFailure failed) override;
    void newContact(const QuorvixContact& contact, Answer<QuorvixContact> answer, OnFailure failed) override;
    void updateContact(const QuorvixContact& contact, Answer<QuorvixContact> answer, OnFailure failed) override;

private:
    std::shared_ptr<BaseApi> baseApi_;
    std::shared_ptr<NetworkHandler> network_;
};
