#pragma once

#include "data/repositories_impl/base_repository.h"
#include "domain/repository/fax_repository.h"

#include <QObject>

#include <memory>

class FaxApi;
class FaxDAO;
class Logger;
class NetworkStatusHandler;
class UserDao;

// FaxRepository on the fax client and the offline copy. Keeps no lists in
// memory and checks no role (only users with the fax role see the fax page).
// Build it with std::make_shared: an answer keeps it alive until it arrives.
class FaxRepositoryLSImpl : public FaxRepository,
                            public BaseRepository,
                            public std::enable_shared_from_this<FaxRepositoryLSImpl> {
public:
    FaxRepositoryLSImpl(std::shared_ptr<UserDao> userDao, std::shared_ptr<FaxApi> faxApi,
                        std::shared_ptr<Logger> logger, std::shared_ptr<NetworkStatusHandler> networkStatus,
                        std::shared_ptr<FaxDAO> faxDao);

    void getFaxes(bool outbox, int page, int pageSize, const QString& terms, Answer<QList<FaxModel>> done) override;
    void getFaxConfigurations(int page, int limit, Answer<QList<FaxConfiguration>> done) override;
    void getFaxDocument(const QString& faxFileUuid, const DocumentModel& document, Answer<QString> done) override;
    void sendNewFax(const NewFaxModel& newFax, Answer<bool> done) override;
    void resendFax(const QString& faxFileUuid, const QString& destination, Answer<bool> done) override;
    void updateFaxConfiguration(const FaxConfiguration& configuration, Answer<bool> done) override;
    bool cleanCache() override;

protected:
    std::shared_ptr<Logger> errorLogger() const override { return logger_; }

private:
    void later(std::function<void()> answer);
    // The current domain; absent when none is stored (or it is empty).
    std::optional<QString> currentDomain() const;
    template <class T, class Call>
    void forward(Call call, Answer<T> done);

    std::shared_ptr<UserDao> userDao_;
    std::shared_ptr<FaxApi> faxApi_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<NetworkStatusHandler> networkStatus_;
    std::shared_ptr<FaxDAO> faxDao_;
    // Counts cleanCache() calls: answers to requests made before the last
    // one are not written to the offline copy.
    quint64 generation_ = 0;
    QObject context_;
};
