/*
 * Declares the history client, which keeps no data of its own: it shares ownership of the two
 * network objects, so both live at least as long as it does.
 */
#pragma once

#include "data/api/contact_history_api.h"

#include <memory>

class BaseApi;
class NetworkHandler;

class ContactHistoryApiImpl : public ContactHistoryApi {
public:
    ContactHistoryApiImpl(std::shared_ptr<BaseApi> baseApi, std::shared_ptr<NetworkHandler> networkHandler);

    void getContactHistory(const QString& phoneNumber, std::function<void(Entries)> answer, OnFailure failed,
                           int page = 1, int limit = 100) override;

private:
    std::shared_ptr<BaseApi> baseApi_;
    std::shared_ptr<NetworkHandler> network_;
};
