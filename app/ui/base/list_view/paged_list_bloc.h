#pragma once

#include "data/network/service_reachability.h"
#include "domain/exceptions/app_error.h"
#include "domain/result.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/base/list_view/list_search.h"
#include "ui/base/list_view/paging_guard.h"
#include "utils/logger.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The controller side of a paged, searchable list screen: the search terms,
// the list last answered by the repository, the rows made from it, a
// full-screen loading flag for a first or searched page and the paging flag
// (LoadingBloC) for a further page.
//
// - A first page, a search or a refresh supersedes every request still
//   loading: only the answer of the latest one sets the rows (PagingGuard).
// - A further page is asked for only while none is loading.
// - A refresh starts again at page 1 and replaces the rows with its answer,
//   even an empty one.
// - Without the role of the list nothing is asked and the list is empty:
//   the cache may hold rows of someone else.
// - A failure leaves the rows as they were and shows its message. A first
//   page that fails while no rows are shown leaves no message: the list
//   says why in place of its rows (loadFailureStream).
// - After a first page failed, the list loads it again by itself as soon as
//   the service answers (reloadWhenServiceAnswers).
template <class Model, class Item>
class PagedListBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    using List = QList<std::optional<Model>>;
    using ListAnswer = std::function<void(Result<List>)>;

    explicit PagedListBloC(std::shared_ptr<Logger> logger) : logger_(std::move(logger)) {}

    const QString& terms() const { return terms_; }
    // The list last answered (entries may be absent).
    const List& models() const { return models_; }

    BehaviorSubject<QList<Item>>& itemsStream() { return items_; }
    BehaviorSubject<bool>& fullScreenLoadingStream() { return fullScreenLoading_; }
    // Why the first page could not load while no rows were shown; none once
    // a first page answered.
    BehaviorSubject<std::optional<AppError>>& loadFailureStream() { return loadFailure_; }

    // Once a first page failed, the next sample of `monitor` in which the
    // service answered loads it again (with the placeholder rows), until one
    // answers. Without a monitor a failed list waits for the user.
    void reloadWhenServiceAnswers(std::shared_ptr<NetworkQualityMonitor> monitor)
    {
        reachability_ = monitor ? std::make_unique<ServiceReachability>(std::move(monitor)) : nullptr;
    }

    // A first page (or a searched one) with the full-screen flag, or a
    // further page with the paging flag.
    void getList(bool isPagination = false)
    {
        Load how;
        how.isPagination = isPagination;
        how.fullScreen = !isPagination;
        load(std::move(how));
    }

    // Page 1 again, fetched anew; no loading flag. `done` runs once it
    // has answered (also when superseded or failed).
    void refreshList(std::function<void()> done = nullptr)
    {
        Load how;
        how.refresh = true;
        if (done) how.done = [done](bool) { done(); };
        load(std::move(how));
    }

    // The text of the search field: becomes the terms, then a first page.
    void search(const QString& typed)
    {
        terms_ = searchTermsOf(typed);
        getList();
    }

    // The list was scrolled; a further page when at its end and none loads.
    void scrolled(bool atEnd)
    {
        if (guard_.wantsNextPage(atEnd) && !isLoading()) getList(true);
    }

    void dispose() override
    {
        alive_.reset();
        if (reachability_) reachability_->stop();
        loadFailure_.close();
        disposeErrorHandlerBloC();
        disposeLoadingBloC();
        items_.close();
        fullScreenLoading_.close();
        disposeOwn();
    }

protected:
    // One request of the list.
    struct Load {
        // A further page (the paging flag; one at a time) or page 1.
        bool isPagination = false;
        // The repository starts its list again.
        bool refresh = false;
        // The full-screen loading flag while page 1 loads.
        bool fullScreen = false;
        // An empty answer replaces the rows; without it the rows stay.
        bool publishEmpty = true;
        // A failure is shown; without it, only logged.
        bool showsFailure = true;
        // Runs once the request has answered (also when superseded or
        // failed), with whether its answer became the rows.
        std::function<void(bool published)> done;
    };

    void load(Load how)
    {
        std::optional<PagingGuard::Ticket> ticket;
        if (how.isPagination) {
            ticket = guard_.nextPage();
            if (!ticket) {
                if (how.done) how.done(false);
                return;
            }
            setIsLoading(true);
        } else {
            ticket = guard_.restart();
            if (how.fullScreen) {
                ++fullScreenLoads_;
                sinkAdd(fullScreenLoading_, true);
            }
        }
        request(*ticket, std::move(how));
    }

    // The search terms of a typed text.
    virtual QString searchTermsOf(const QString& typed) const { return listSearchTerms(typed); }
    // Whether a row is shown for `model` (the list answered is kept whole).
    virtual bool showsModel(const Model&) const { return true; }
    // Makes `list` the list held and publishes its rows (all of them
    // unless `filtered`).
    void apply(const List& list, bool filtered = true)
    {
        models_ = list;
        QList<Item> rows;
        rows.reserve(list.size());
        for (int i = 0; i < list.size(); ++i) {
            if (!list[i] || (filtered && !showsModel(*list[i]))) continue;
            try {
                rows.append(makeItem(*list[i], i));
            } catch (...) {
                if (!reportsConversionFailure()) continue;
                internalError(AppError::current().describe());
                break;
            }
        }
        sinkAdd(items_, rows);
    }
    // Publishes rows as they are (a changed row of the rows shown).
    void publishRows(const QList<Item>& rows) { sinkAdd(items_, rows); }

    // Asks the repository for the list (answered later on the event loop).
    virtual void fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh) = 0;
    // Whether the user has the role the list needs.
    virtual bool hasListAccess() const = 0;
    // The row of `model` at `index` of the answered list; may throw.
    virtual Item makeItem(const Model& model, int index) const = 0;
    // Whether a failure while making the rows is reported (then the rows
    // made so far are published).
    virtual bool reportsConversionFailure() const { return true; }
    // Closes the subclass's own subjects.
    virtual void disposeOwn() {}
    // The first page again, after a failure, once the service answers.
    virtual void reloadFirstPage()
    {
        Load how;
        how.refresh = true;
        how.fullScreen = true;
        load(std::move(how));
    }

    void setTerms(const QString& terms) { terms_ = terms; }
    // Changes the entries of the list held in place (`change` answers
    // whether it changed one) and publishes the rows again when any did.
    void changeModels(const std::function<bool(Model&)>& change)
    {
        List list = models_;
        bool changed = false;
        for (std::optional<Model>& model : list)
            if (model && change(*model)) changed = true;
        if (changed) apply(list);
    }
    Logger& logger() const { return *logger_; }
    void internalError(const QString& what)
    {
        logger_->log(what);
        onError(CustomLocalizationsDelegate::stringsBase->internalServerError());
    }

private:
    void request(PagingGuard::Ticket ticket, Load how)
    {
        std::weak_ptr<char> alive = alive_;
        const bool isPagination = how.isPagination;
        const bool fullScreen = how.fullScreen;
        auto done = how.done;
        const auto settle = [this, ticket, isPagination, fullScreen, done](bool published) {
            if (done) done(published);
            if (isPagination) {
                if (guard_.finished(ticket)) setIsLoading(false);
            } else if (fullScreen && fullScreenLoads_ > 0 && --fullScreenLoads_ == 0) {
                sinkAdd(fullScreenLoading_, false);
            }
        };
        if (!hasListAccess()) {
            const bool current = guard_.isCurrent(ticket);
            if (current) apply(List());
            settle(current);
            return;
        }
        try {
            fetch(terms_,
                  [this, alive, ticket, settle, how](Result<List> answer) {
                      if (!alive.lock()) return;
                      bool published = false;
                      if (guard_.isCurrent(ticket)) {
                          if (answer.isError()) {
                              failed(answer.getError(), how);
                          } else {
                              if (!how.isPagination) firstPageAnswered();
                              if (how.publishEmpty || !answer.value().isEmpty()) {
                                  apply(answer.value());
                                  published = true;
                              }
                          }
                      }
                      settle(published);
                  },
                  how.isPagination, how.refresh);
        } catch (...) {
            internalError(AppError::current().describe());
            settle(false);
        }
    }

    void failed(const AppError& error, const Load& how)
    {
        if (how.isPagination) {
            if (how.showsFailure) onError(error);
            else logger_->log(error.describe());
            return;
        }
        // With no rows the list itself says why; rows shown stay, with the
        // message over them.
        if (items_.value().isEmpty()) {
            logger_->log(error.describe());
            sinkAdd(loadFailure_, std::optional<AppError>(error));
        } else if (how.showsFailure) {
            onError(error);
        } else {
            logger_->log(error.describe());
        }
        if (!reachability_ || !ServiceReachability::passesWhenServiceAnswers(error)) return;
        std::weak_ptr<char> alive = alive_;
        reachability_->whenNextAnswered([this, alive] {
            if (alive.lock()) reloadFirstPage();
        });
    }

    void firstPageAnswered()
    {
        if (reachability_) reachability_->whenNextAnswered(nullptr);
        if (loadFailure_.hasValue() && loadFailure_.value()) sinkAdd(loadFailure_, std::optional<AppError>());
    }

    std::shared_ptr<Logger> logger_;
    QString terms_;
    List models_;
    PagingGuard guard_;
    int fullScreenLoads_ = 0;
    BehaviorSubject<QList<Item>> items_{QList<Item>()};
    BehaviorSubject<bool> fullScreenLoading_;
    BehaviorSubject<std::optional<AppError>> loadFailure_{std::optional<AppError>()};
    std::unique_ptr<ServiceReachability> reachability_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
