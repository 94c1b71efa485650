#pragma once

#include "domain/models/fax_configuration.h"
#include "domain/models/fax_model.h"
#include "data/network/service_reachability.h"
#include "domain/repository/fax_repository.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/list_view/paging_guard.h"
#include "utils/logger.h"
#include "utils/rx/behavior_subject.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class GlobalStatus;

// The controller of the fax page: the received and the sent faxes of the
// domain, each paged 15 at a time with its own search text, the domain's fax
// lines, and fax documents downloaded for viewing.
//
// Paging: a page-1 load replaces the list (an empty answer empties it: a
// search without hits shows no rows); a further page is appended without the
// faxes already among the last 15 rows (the service's list may have moved
// since the page before). A full page moves the page counter on; a short one
// leaves it, so the next further page asks for that page again and only its
// new faxes are appended. One further page at a time per list; a page-1 load
// (first load, search, refresh) supersedes whatever of that list still loads.
// A page 1 that fails while its list shows no rows leaves no message: the
// list says why in place of its rows (its failure stream), and loads again
// by itself once the service answers (reloadWhenServiceAnswers).
class FaxBloC : public BaseBloC, public ErrorHandlerBloC {
public:
    static constexpr int kPageSize = 15;
    static constexpr int kDedupWindow = 15;
    static constexpr int kConfigurationLimit = 50;

    FaxBloC(std::shared_ptr<FaxRepository> repository, std::shared_ptr<Logger> logger,
            std::shared_ptr<GlobalStatus> globalStatus = nullptr);
    ~FaxBloC() override;

    BehaviorSubject<QList<FaxModel>>& receivedFaxStream() { return received_.list; }
    BehaviorSubject<QList<FaxModel>>& sendFaxStream() { return sent_.list; }
    BehaviorSubject<QList<FaxConfiguration>>& faxConfigurationStream() { return configurations_; }
    BehaviorSubject<bool>& receivedFaxFullLoadingStream() { return received_.fullLoading; }
    BehaviorSubject<bool>& receivedFaxLoadingStream() { return received_.pageLoading; }
    BehaviorSubject<bool>& sendFaxFullLoadingStream() { return sent_.fullLoading; }
    BehaviorSubject<bool>& sendFaxLoadingStream() { return sent_.pageLoading; }
    BehaviorSubject<bool>& configurationFaxLoadingStream() { return configurationLoading_; }
    BehaviorSubject<QString>& downloadFileStream() { return downloadFile_; }
    // Why page 1 of that list could not load while it showed no rows; none
    // once a page 1 answered.
    BehaviorSubject<std::optional<AppError>>& receivedFaxFailureStream() { return received_.failure; }
    BehaviorSubject<std::optional<AppError>>& sendFaxFailureStream() { return sent_.failure; }
    // Why the fax lines could not load while none were shown.
    BehaviorSubject<std::optional<AppError>>& faxConfigurationFailureStream() { return configurationFailure_; }

    // Once a page 1 (or the fax lines) failed, the next sample of `monitor`
    // in which the service answered loads it again (with the loading flag).
    void reloadWhenServiceAnswers(std::shared_ptr<NetworkQualityMonitor> monitor)
    {
        reachability_ = monitor ? std::make_unique<ServiceReachability>(std::move(monitor)) : nullptr;
    }

    // The received list's first page; then, without waiting, the sent list's
    // and the fax lines. `done` runs once the received list has answered.
    void loadInitialData(std::function<void()> done = nullptr);
    // One page of received faxes: page 1 (or `page`) with the full loading
    // flag, or the next page with the paging flag.
    void getReceivedFaxList(bool isPagination = false, std::optional<int> page = std::nullopt);
    void getSendFaxList(bool isPagination = false, std::optional<int> page = std::nullopt);
    // Page 1 again without a loading flag; `done` runs when it has answered.
    void refreshReceivedFaxList(std::function<void()> done = nullptr);
    void refreshSendFaxList(std::function<void()> done = nullptr);
    // The domain's fax lines, with or without the loading flag.
    void getFaxConfigurations();
    void refreshFaxConfigurations(std::function<void()> done = nullptr);
    // Downloads the fax's PDF as `fileName`.pdf into the download folder
    // and publishes its path on downloadFileStream().
    void getFaxDocument(const QString& faxFileUuid, const QString& fileName, bool fromReceivedList);

    // Whether the last answer of that list was a full page (more may follow).
    bool receivedMayHaveMore() const { return received_.lastFull; }
    bool sentMayHaveMore() const { return sent_.lastFull; }

    // Whether a new fax was asked for from outside the page (the status
    // bus's one-shot flag); reading clears it.
    bool quickActionActive();

    void dispose() override;

    // The page number the next load of each list asks for, and the search
    // text of each list (written by the page before it reloads a list).
    int receivedPage = 1;
    int sentPage = 1;
    QString receivedTerms;
    QString sentTerms;

private:
    struct Box {
        bool outbox = false;
        int* page = nullptr;
        QString* terms = nullptr;
        QList<FaxModel> rows;
        PagingGuard guard;
        int fullLoads = 0;
        int downloads = 0;
        bool lastFull = false;
        // Page 1 failed: loaded again once the service answers.
        bool waitsForService = false;
        BehaviorSubject<QList<FaxModel>> list{QList<FaxModel>()};
        BehaviorSubject<std::optional<AppError>> failure{std::optional<AppError>()};
        BehaviorSubject<bool> fullLoading;
        BehaviorSubject<bool> pageLoading;
    };

    void load(Box& box, bool isPagination, std::optional<int> page, std::function<void()> done);
    void refresh(Box& box, std::function<void()> done);
    void takeAnswer(Box& box, int askedPage, const QList<FaxModel>& faxes);
    // Page 1 of `box` failed / answered.
    void firstPageFailed(Box& box, const AppError& error);
    void firstPageAnswered(Box& box);
    void configurationsFailed(const AppError& error);
    // Loads again what waits for the service, once it answers.
    void waitForService();
    void updatePaging(Box& box);
    void loadConfigurations(bool withFlag, std::function<void()> done);
    void internalError(const QString& what);

    std::shared_ptr<FaxRepository> repository_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<GlobalStatus> globalStatus_;
    Box received_;
    Box sent_;
    BehaviorSubject<QList<FaxConfiguration>> configurations_;
    BehaviorSubject<bool> configurationLoading_;
    BehaviorSubject<QString> downloadFile_;
    BehaviorSubject<std::optional<AppError>> configurationFailure_{std::optional<AppError>()};
    bool linesWaitForService_ = false;
    std::unique_ptr<ServiceReachability> reachability_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
