#include "data/repositories_impl/quorvix_contact_repository_ls_impl.h"

#include "data/api/quorvix_contact_api.h"
#include "data/dao/quorvix_contact_dao.h"
#include "data/dao/user_dao.h"
#include "data/network/network_status_handler.h"
#include "utils/logger.h"

#include <QTimer>

using Contacts = QList<QuorvixContact>;

QuorvixContactRepositoryLSImpl::QuorvixContactRepositoryLSImpl(std::shared_ptr<QuorvixContactAPI> api,
                                                               std::shared_ptr<Logger> logger,
                                                               std::shared_ptr<UserDao> userDao,
                                                               std::shared_ptr<NetworkStatusHandler> network,
                                                               std::shared_ptr<QuorvixContactDAO> dao)
    : api_(std::move(api)),
      logger_(std::move(logger)),
      userDao_(std::move(userDao)),
      network_(std::move(network)),
      dao_(std::move(dao))
{
}

bool QuorvixContactRepositoryLSImpl::online() const
{
    return network_->currentStatus() != NetworkStatus::none;
}

std::optional<QString> QuorvixContactRepositoryLSImpl::currentDomain() const
{
    std::optional<QString> domain = userDao_->getCurrentDomain();
    if (domain && domain->isEmpty()) return std::nullopt;
    return domain;
}

void QuorvixContactRepositoryLSImpl::restartList()
{
    contacts_.clear();
    page_ = 1;
    ++listGeneration_;
    listDomain_.reset();
}

void QuorvixContactRepositoryLSImpl::restartContactList()
{
    if (online()) restartList();
}

bool QuorvixContactRepositoryLSImpl::heldForOtherDomain(const std::optional<QString>& domain) const
{
    return listDomain_ && listDomain_ != domain;
}

void QuorvixContactRepositoryLSImpl::writeCache()
{
    try {
        dao_->insertContacts(contacts_);
    } catch (...) {
        logException(AppError::current());
    }
}

void QuorvixContactRepositoryLSImpl::later(std::function<void()> f) const
{
    QTimer::singleShot(0, [alive = std::weak_ptr<char>(alive_), f = std::move(f)] {
        if (alive.lock()) f();
    });
}

void QuorvixContactRepositoryLSImpl::getAllContactsFromAPI(const QString& terms, Answer<Contacts> answer)
{
    try {
        const std::optional<QString> domain = currentDomain();
        // Another domain's list is never continued nor shown.
        if (heldForOtherDomain(domain)) restartList();
        if (!online()) {
            terms_ = terms;
            later([this, answer] { answer(Result<Contacts>::success(contacts_)); });
            return;
        }
        if (terms.compare(terms_, Qt::CaseInsensitive) != 0) restartList();
        if (!domain) {
            terms_ = terms;
            later([this, answer] { answer(Result<Contacts>::success(contacts_)); });
            return;
        }
        const quint64 generation = listGeneration_;
        std::weak_ptr<char> alive = alive_;
        api_->getContacts(
            *domain, page_, kPageSize, terms,
            [this, alive, generation, domain, terms, answer](const Contacts& page) {
                if (!alive.lock()) return;
                // A page asked for before the list was restarted belongs to
                // another search: it is not added to this one.
                if (generation == listGeneration_) {
                    ++page_;
                    contacts_.append(page);
                    listDomain_ = domain;
                    writeCache();
                    terms_ = terms;
                }
                answer(Result<Contacts>::success(contacts_));
            },
            [this, alive, answer](const AppError& error) {
                if (!alive.lock()) return;
                logException(error);
                answer(Result<Contacts>::error(error));
            });
    } catch (...) {
        const AppError error = AppError::current();
        logException(error);
        later([answer, error] { answer(Result<Contacts>::error(error)); });
    }
}

void QuorvixContactRepositoryLSImpl::searchContacts(const QString& terms, Answer<Contacts> answer)
{
    try {
        const std::optional<QString> domain = currentDomain();
        if (!online() || !domain) {
            const Contacts held = heldForOtherDomain(domain) ? Contacts() : contacts_;
            later([answer, held] { answer(Result<Contacts>::success(held)); });
            return;
        }
        std::weak_ptr<char> alive = alive_;
        api_->getContacts(
            *domain, 1, kPageSize, terms,
            [alive, answer](const Contacts& page) {
                if (alive.lock()) answer(Result<Contacts>::success(page));
            },
            [this, alive, answer](const AppError& error) {
                if (!alive.lock()) return;
                logException(error);
                answer(Result<Contacts>::error(error));
            });
    } catch (...) {
        const AppError error = AppError::current();
        logException(error);
        later([answer, error] { answer(Result<Contacts>::error(error)); });
    }
}

void QuorvixContactRepositoryLSImpl::newContact(const QuorvixContact& contact, Answer<QuorvixContact> answer)
{
    std::weak_ptr<char> alive = alive_;
    const QList<PhoneNumber> phones = contact.phones;
    api_->newContact(
        contact,
        [this, alive, phones, answer](QuorvixContact created) {
            if (!alive.lock()) return;
            // The create answer carries no phones: the ones sent are kept.
            created.phones = phones;
            try {
                dao_->insertNewContact(created);
            } catch (...) {
                // Created on the service all the same: reporting a failure
                // would lead the user to create it twice.
                logException(AppError::current());
            }
            contacts_.append(created);
            answer(Result<QuorvixContact>::success(created));
        },
        [this, alive, answer](const AppError& error) {
            if (alive.lock()) answer(failure<QuorvixContact>(error));
        });
}

void QuorvixContactRepositoryLSImpl::updateContact(const QuorvixContact& contact, Answer<QuorvixContact> answer)
{
    std::weak_ptr<char> alive = alive_;
    api_->updateContact(
        contact,
        [this, alive, answer](const QuorvixContact& updated) {
            if (!alive.lock()) return;
            try {
                dao_->updateContact(updated);
            } catch (...) {
                logException(AppError::current());  // updated on the service all the same
            }
            auto held = std::find_if(contacts_.begin(), contacts_.end(), [&](const QuorvixContact& c) {
                return c.contactUuid == updated.contactUuid;
            });
            if (held != contacts_.end()) *held = updated;
            else contacts_.append(updated);
            updated_.add(updated);
            answer(Result<QuorvixContact>::success(updated));
        },
        [this, alive, answer](const AppError& error) {
            if (alive.lock()) answer(failure<QuorvixContact>(error));
        });
}

void QuorvixContactRepositoryLSImpl::reloadContactsByChangeDomain(std::function<void(bool)> done)
{
    try {
        restartList();
        writeCache();
        const std::optional<QString> domain = online() ? currentDomain() : std::nullopt;
        if (!domain) {
            later([done] { done(true); });
            return;
        }
        const quint64 generation = listGeneration_;
        std::weak_ptr<char> alive = alive_;
        api_->getContacts(
            *domain, 1, kPageSize, QString(),
            [this, alive, generation, domain, done](const Contacts& page) {
                if (!alive.lock()) return;
                if (generation == listGeneration_) {
                    page_ = 2;
                    contacts_.append(page);
                    listDomain_ = domain;
                    writeCache();
                }
                done(true);
            },
            [this, alive, done](const AppError& error) {
                if (!alive.lock()) return;
                logException(error);
                done(false);
            });
    } catch (...) {
        logException(AppError::current());
        later([done] { done(false); });
    }
}
