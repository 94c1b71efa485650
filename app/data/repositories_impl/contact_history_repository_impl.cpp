/*
 * Fetches the contact history of a phone number from the service and hands it to a callback as a
 * Result. A request first refreshes the connectivity state, then either ends with an empty history
 * when there is no network or goes on to the api. The callbacks hold a weak reference to alive_,
 * so an answer that arrives after the repository is destroyed is dropped.
 */
#include "data/repositories_impl/contact_history_repository_impl.h"

#include "data/api/contact_history_api.h"
#include "data/network/network_status_handler.h"
#include "utils/logger.h"

ContactHistoryRepositoryImpl::ContactHistoryRepositoryImpl(std::shared_ptr<Logger> logger,
                                                           std::shared_ptr<NetworkStatusHandler> network,
                                                           std::shared_ptr<ContactHistoryApi> api)
    : logger_(std::move(logger)), network_(std::move(network)), api_(std::move(api))
{
}

void ContactHistoryRepositoryImpl::getContactHistory(const QString& phoneNumber,
                                                     std::function<void(Result<History>)> answer)
{
    std::weak_ptr<char> alive = alive_;
    network_->initConnectivity([this, alive, phoneNumber, answer] {
        if (!alive.lock()) return;
        if (network_->currentStatus() == NetworkStatus::none) {
            answer(Result<History>::success({}));
            return;
        }
        api_->getContactHistory(
            phoneNumber,
            [alive, answer](const ContactHistoryApi::Entries& entries) {
                if (!alive.lock()) return;
                History history;
                for (const auto& entry : entries) {
                    // Null entries are skipped: a reply of three entries with one null gives a
                    // history of two.
                    if (entry) history.append(entry);
                }
                answer(Result<History>::success(history));
            },
            [this, alive, answer](const AppError& error) {
                if (alive.lock()) answer(failure<History>(error));
            });
    });
}
