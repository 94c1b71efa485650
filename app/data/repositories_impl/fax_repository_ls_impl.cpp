/*
 * Serves faxes and fax configurations from the service when online and from the dao when offline,
 * and passes fax documents, sending, resending and configuration changes on to the api. List
 * answers from the service are copied into the offline store on their way to the caller. Requests
 * to the api go through forward(), which holds a shared pointer to the repository. cleanCache()
 * raises generation_, and list requests compare it with the value they started with to decide
 * whether their answer may still be stored.
 */
#include "data/repositories_impl/fax_repository_ls_impl.h"

#include "data/api/fax_api.h"
#include "data/dao/fax_dao.h"
#include "data/dao/user_dao.h"
#include "data/network/network_status_handler.h"
#include "data/repositories_impl/repository_calls.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "utils/logger.h"

FaxRepositoryLSImpl::FaxRepositoryLSImpl(std::shared_ptr<UserDao> userDao, std::shared_ptr<FaxApi> faxApi,
                                         std::shared_ptr<Logger> logger,
                                         std::shared_ptr<NetworkStatusHandler> networkStatus,
                                         std::shared_ptr<FaxDAO> faxDao)
    : userDao_(std::move(userDao)),
      faxApi_(std::move(faxApi)),
      logger_(std::move(logger)),
      networkStatus_(std::move(networkStatus)),
      faxDao_(std::move(faxDao))
{
}

void FaxRepositoryLSImpl::later(std::function<void()> answer)
{
    RepositoryCalls::later(&context_, std::move(answer));
}

std::optional<QString> FaxRepositoryLSImpl::currentDomain() const
{
    std::optional<QString> domain = userDao_->getCurrentDomain();
    // An empty stored domain is turned into an absent one, so callers have a single condition to
    // test before they dereference it.
    if (domain && domain->isEmpty()) domain.reset();
    return domain;
}

template <class T, class Call>
void FaxRepositoryLSImpl::forward(Call call, Answer<T> done)
{
    RepositoryCalls::forward<T>(shared_from_this(), &context_, std::move(call), std::move(done));
}

// pageSize is ignored: the offline read uses FaxDAO::kPageSize and the request uses
// FaxApi::kPageSize. The network status is refreshed before the choice between the two is made.
void FaxRepositoryLSImpl::getFaxes(bool outbox, int page, int /*pageSize*/, const QString& terms,
                                   Answer<QList<FaxModel>> done)
{
    using R = Result<QList<FaxModel>>;
    auto self = shared_from_this();
    networkStatus_->initConnectivity([self, outbox, page, terms, done] {
        try {
            if (!self->networkStatus_->isOnline()) {
                done(R::success(self->faxDao_->getFaxes(outbox, page, FaxDAO::kPageSize)));
                return;
            }
            const std::optional<QString> domain = self->currentDomain();
            if (!domain) {
                // Without a domain there is nothing to ask for; the answer is an empty success and
                // not an error.
                done(R::success({}));
                return;
            }
            // Taken before the request goes out. If it is 4 here and cleanCache() makes it 5 while
            // the request is pending, the faxes still reach the caller but are not written to the
            // cleared store.
            const quint64 generation = self->generation_;
            self->forward<QList<FaxModel>>(
                [self, outbox, domain, page, terms, generation](auto answer, auto failed) {
                    self->faxApi_->getFaxList(
                        outbox, *domain, page, FaxApi::kPageSize, terms,
                        [self, outbox, terms, generation, answer](QList<FaxModel> faxes) {
                            // Only a plain page is a fair offline copy of the box; a
                            // failed write costs the copy, not the answer.
                            if (terms.isEmpty() && generation == self->generation_) {
                                try {
                                    self->faxDao_->insertFaxes(outbox, faxes);
                                } catch (...) {
                                    self->logException(AppError::current());
                                }
                            }
                            // The move has to come after the write above, which still reads the
                            // list.
                            answer(std::move(faxes));
                        },
                        failed);
                },
                done);
        } catch (...) {
            done(self->failure<QList<FaxModel>>(AppError::current()));
        }
    });
}

// Unlike getFaxes(), this goes by the last known network status without refreshing it. page and
// limit apply to the offline read; the request to the service carries just the domain.
void FaxRepositoryLSImpl::getFaxConfigurations(int page, int limit, Answer<QList<FaxConfiguration>> done)
{
    using R = Result<QList<FaxConfiguration>>;
    auto self = shared_from_this();
    try {
        if (!networkStatus_->isOnline()) {
            // Read here and not inside the posted lambda, so that an exception from the dao
            // reaches the catch below.
            const QList<FaxConfiguration> cached = faxDao_->getFaxConfigurations(page, limit);
            later([done, cached] { done(R::success(cached)); });
            return;
        }
        const std::optional<QString> domain = currentDomain();
        if (!domain) {
            later([done] { done(R::success({})); });
            return;
        }
        const quint64 generation = generation_;
        forward<QList<FaxConfiguration>>(
            [self, domain, generation](auto answer, auto failed) {
                self->faxApi_->getFaxConfigurations(
                    *domain,
                    [self, generation, answer](QList<FaxConfiguration> lines) {
                        // The service answered: a failed offline copy is logged, and
                        // the lines are shown all the same.
                        if (generation == self->generation_) {
                            try {
                                self->faxDao_->insertFaxConfigurations(lines);
                            } catch (...) {
                                self->logException(AppError::current());
                            }
                        }
                        answer(std::move(lines));
                    },
                    failed);
            },
            done);
    } catch (...) {
        // The error is taken while the exception is being handled, and the lambda carries its own
        // copy.
        const AppError error = AppError::current();
        later([self, done, error] { done(self->failure<QList<FaxConfiguration>>(error)); });
    }
}

void FaxRepositoryLSImpl::getFaxDocument(const QString& faxFileUuid, const DocumentModel& document,
                                         Answer<QString> done)
{
    auto self = shared_from_this();
    // The arguments are captured by value, since the call may run after this method has returned
    // and the caller's references are gone.
    forward<QString>(
        [self, faxFileUuid, document](auto answer, auto failed) {
            self->faxApi_->getFaxDocument(faxFileUuid, document, answer, failed);
        },
        std::move(done));
}

void FaxRepositoryLSImpl::sendNewFax(const NewFaxModel& newFax, Answer<bool> done)
{
    auto self = shared_from_this();
    forward<bool>([self, newFax](auto answer, auto failed) { self->faxApi_->sendNewFax(newFax, answer, failed); },
                  std::move(done));
}

void FaxRepositoryLSImpl::resendFax(const QString& faxFileUuid, const QString& destination, Answer<bool> done)
{
    // Going by the last known status, an offline resend is refused with a translated text before
    // the api is asked.
    if (!networkStatus_->isOnline()) {
        later([done] {
            done(Result<bool>::error(CustomLocalizationsDelegate::stringsBase->notNetworkConnect()));
        });
        return;
    }
    auto self = shared_from_this();
    forward<bool>(
        [self, faxFileUuid, destination](auto answer, auto failed) {
            self->faxApi_->resendFax(faxFileUuid, destination, answer, failed);
        },
        std::move(done));
}

void FaxRepositoryLSImpl::updateFaxConfiguration(const FaxConfiguration& configuration, Answer<bool> done)
{
    auto self = shared_from_this();
    forward<bool>(
        [self, configuration](auto answer, auto failed) {
            self->faxApi_->updateFaxConfiguration(configuration, answer, failed);
        },
        std::move(done));
}

bool FaxRepositoryLSImpl::cleanCache()
{
    // Raised before the clearing, and so also when the clearing fails: list answers still pending
    // from before this call are then not written back.
    ++generation_;
    try {
        faxDao_->clearAll();
        return true;
    } catch (...) {
        logException(AppError::current());
        return false;
    }
}
