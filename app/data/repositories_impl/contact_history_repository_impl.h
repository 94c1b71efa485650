/*
 * Declares a repository that sends history requests to the api and offers its logger to the base
 * class through errorLogger().
 */
#pragma once

#include "data/repositories_impl/base_repository.h"
#include "domain/repository/contact_history_repository.h"

#include <memory>

class ContactHistoryApi;
class Logger;
class NetworkStatusHandler;

// A number's history straight from the service; no cache. The network
// status is refreshed before each request.
class ContactHistoryRepositoryImpl : public ContactHistoryRepository, public BaseRepository {
public:
    ContactHistoryRepositoryImpl(std::shared_ptr<Logger> logger, std::shared_ptr<NetworkStatusHandler> network,
                                 std::shared_ptr<ContactHistoryApi> api);

    void getContactHistory(const QString& phoneNumber, std::function<void(Result<History>)> answer) override;

protected:
    std::shared_ptr<Logger> errorLogger() const override { return logger_; }

private:
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<NetworkStatusHandler> network_;
    std::shared_ptr<ContactHistoryApi> api_;
    // Callbacks keep a weak_ptr to this token and test it before using `this`. The repository is
    // its one owner, so the token goes away with it.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
