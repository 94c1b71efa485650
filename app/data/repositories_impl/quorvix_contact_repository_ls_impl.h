#pragma once

#include "data/repositories_impl/base_repository.h"
#include "domain/repository/quorvix_contact_repository.h"

#include <memory>

class Logger;
class NetworkStatusHandler;
class QuorvixContactAPI;
class QuorvixContactDAO;
class UserDao;

// Keeps the contacts page's list in memory for the process's lifetime and
// mirrors it into the cache table. Online means the status last recorded by
// the network status handler is not none (it is not refreshed here).
class QuorvixContactRepositoryLSImpl : public QuorvixContactRepository, public BaseRepository {
public:
    static constexpr int kPageSize = 50;

    QuorvixContactRepositoryLSImpl(std::shared_ptr<QuorvixContactAPI> api, std::shared_ptr<Logger> logger,
                                   std::shared_ptr<UserDao> userDao, std::shared_ptr<NetworkStatusHandler> network,
                                   std::shared_ptr<QuorvixContactDAO> dao);

    void getAllContactsFromAPI(const QString& terms, Answer<QList<QuorvixContact>> answer) override;
    void searchContacts(const QString& terms, Answer<QList<QuorvixContact>> answer) override;
    void restartContactList() override;
    void newContact(const QuorvixContact& contact, Answer<QuorvixContact> answer) override;
    void updateContact(const QuorvixContact& contact, Answer<QuorvixContact> answer) override;
    PublishSubject<QuorvixContact>& updatedContactStream() override { return updated_; }
    void reloadContactsByChangeDomain(std::function<void(bool)> done) override;

    // The list held, the next page to fetch and the remembered terms.
    const QList<QuorvixContact>& contacts() const { return contacts_; }
    int page() const { return page_; }
    const QString& terms() const { return terms_; }

protected:
    std::shared_ptr<Logger> errorLogger() const override { return logger_; }

private:
    bool online() const;
    // The current domain; absent when none is stored (or it is empty).
    std::optional<QString> currentDomain() const;
    // Starts a new list: empty, page 1. Pages of the old list still on
    // their way are then not added to it.
    void restartList();
    // True when the list holds pages of a domain other than `domain` (the
    // user signed out and another domain's user signed in).
    bool heldForOtherDomain(const std::optional<QString>& domain) const;
    // Mirrors the list into the cache; a failure is only logged (nothing
    // reads the table while the process runs).
    void writeCache();
    // Runs `f` on the event loop after the current call has returned, unless
    // the repository is gone by then.
    void later(std::function<void()> f) const;

    std::shared_ptr<QuorvixContactAPI> api_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<UserDao> userDao_;
    std::shared_ptr<NetworkStatusHandler> network_;
    std::shared_ptr<QuorvixContactDAO> dao_;

    QList<QuorvixContact> contacts_;
    PublishSubject<QuorvixContact> updated_;
    int page_ = 1;
    QString terms_;
    quint64 listGeneration_ = 0;  // counts restarts of the list
    std::optional<QString> listDomain_;  // whose pages the list holds
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
