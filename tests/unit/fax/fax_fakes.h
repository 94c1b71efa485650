/*
 * Replaces the fax service in the fax tests: each list, document, send, resend or update request
 * is stored with its parameters and its answer callback, and stays open until a test calls that
 * callback. FaxRegistry puts the fax controllers into a scoped injector over one such repository,
 * so a page under test and the test itself look at the same queues. The free functions make
 * predictable faxes and reduce a list to its ids, which keeps comparisons short.
 */
#pragma once

#include "di/injector.h"
#include "domain/repository/fax_repository.h"
#include "support/fakes/call_start_fakes.h"
#include "support/registry_scope.h"
#include "ui/fax/edit_fax_configuration_bloc.h"
#include "ui/fax/fax_bloc.h"
#include "ui/fax/new_fax_bloc.h"
#include "ui/fax/resend_fax_bloc.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// A fax repository that keeps every request with its answer callback: the
// test answers when it wants (or never). Requests are kept in deques: an
// answer may ask again while it runs, and its own entry must stay put.
class HeldFaxRepository : public FaxRepository {
public:
    // The flag outbox is true for the sent list and false for the received one; box() filters on
    // it.
    struct ListRequest {
        bool outbox;
        int page;
        int pageSize;
        QString terms;
        Answer<QList<FaxModel>> answer;
    };
    struct DocumentRequest {
        QString id;
        DocumentModel document;
        Answer<QString> answer;
    };
    struct SendRequest {
        NewFaxModel fax;
        Answer<bool> answer;
    };
    struct ResendRequest {
        QString id;
        QString destination;
        Answer<bool> answer;
    };
    struct UpdateRequest {
        FaxConfiguration line;
        Answer<bool> answer;
    };

    void getFaxes(bool outbox, int page, int pageSize, const QString& terms, Answer<QList<FaxModel>> done) override
    {
        lists.push_back({outbox, page, pageSize, terms, std::move(done)});
    }
    void getFaxConfigurations(int page, int limit, Answer<QList<FaxConfiguration>> done) override
    {
        // Both deques grow in the same call, so entry n of lineLimits describes the request whose
        // callback is entry n of lineAnswers.
        lineLimits.push_back({page, limit});
        lineAnswers.push_back(std::move(done));
    }
    void getFaxDocument(const QString& id, const DocumentModel& document, Answer<QString> done) override
    {
        documents.push_back({id, document, std::move(done)});
    }
    void sendNewFax(const NewFaxModel& fax, Answer<bool> done) override { sends.push_back({fax, std::move(done)}); }
    void resendFax(const QString& id, const QString& destination, Answer<bool> done) override
    {
        resends.push_back({id, destination, std::move(done)});
    }
    void updateFaxConfiguration(const FaxConfiguration& line, Answer<bool> done) override
    {
        updates.push_back({line, std::move(done)});
    }
    bool cleanCache() override { return true; }

    // The requests of one box, in order.
    std::vector<ListRequest*> box(bool outbox)
    {
        // The pointers stay valid when later requests are pushed to the back of the deque, but not
        // once lists is cleared. The vector is a snapshot, so call box() again to see newer
        // requests.
        std::vector<ListRequest*> out;
        for (ListRequest& r : lists)
            if (r.outbox == outbox) out.push_back(&r);
        return out;
    }

    std::deque<ListRequest> lists;
    std::deque<std::pair<int, int>> lineLimits;
    std::deque<Answer<QList<FaxConfiguration>>> lineAnswers;
    std::deque<DocumentRequest> documents;
    std::deque<SendRequest> sends;
    std::deque<ResendRequest> resends;
    std::deque<UpdateRequest> updates;
};

// A registry with the fax controllers over a held repository.
struct FaxRegistry {
    RegistryScope scope;
    std::shared_ptr<SilentLogger> logger = std::make_shared<SilentLogger>();
    std::shared_ptr<HeldFaxRepository> faxes = std::make_shared<HeldFaxRepository>();

    FaxRegistry()
    {
        Injector& i = scope.injector();
        // The lambdas capture this and read logger and faxes only when they run, so the registry
        // must stay at its address while controllers are being made.
        i.registerSingleton<Logger>([this](Injector&) { return logger; });
        i.registerFactory<FaxBloC>([this](Injector&) { return std::make_shared<FaxBloC>(faxes, logger); });
        i.registerFactory<EditFaxConfigurationBloC>(
            [this](Injector&) { return std::make_shared<EditFaxConfigurationBloC>(logger, faxes); });
        i.registerFactory<NewFaxBloC>([this](Injector&) { return std::make_shared<NewFaxBloC>(faxes, logger); });
        i.registerFactory<ResendFaxBloC>([this](Injector&) { return std::make_shared<ResendFaxBloC>(faxes, logger); });
    }
};

// Faxes "<prefix>1" … "<prefix>n" (ids), newest first.
inline QList<FaxModel> faxesNamed(const QString& prefix, int from, int to)
{
    QList<FaxModel> out;
    // Both ends count: 14 to 15 gives two faxes, and a from above to gives an empty list.
    for (int n = from; n <= to; ++n) {
        FaxModel fax;
        fax.faxFileUuid = prefix + QString::number(n);
        fax.faxCallerIdNumber = QStringLiteral("13055550100");
        fax.faxDestination = QStringLiteral("13055550199");
        // Each number is one minute older: fax 1 is dated 08:59 and fax 2 08:58.
        fax.faxDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addSecs(-60 * n);
        out << fax;
    }
    return out;
}

inline QStringList idsOf(const QList<FaxModel>& faxes)
{
    QStringList out;
    // A fax without an id becomes an empty string, so the result keeps the length and positions of
    // the list.
    for (const FaxModel& fax : faxes) out << fax.faxFileUuid.value_or(QString());
    return out;
}
