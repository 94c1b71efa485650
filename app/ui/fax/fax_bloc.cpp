/*
 * Loads the received and sent faxes page by page, the fax lines and single fax documents, and puts
 * the results on streams. Both lists run through the same code, with a Box each for rows, page
 * number, search terms, flags and paging guard. A request takes a ticket from the guard, and its
 * answer counts only while that ticket is current. A first load that failed because the service
 * was unreachable is repeated when the service answers again. Callbacks hold a weak pointer to
 * alive_, so that answers after dispose() change nothing.
 */
#include "ui/fax/fax_bloc.h"

#include "data/global_status/global_status.h"

#include "domain/exceptions/app_error.h"
#include "domain/models/document_model.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"

#include <QSet>

#include <algorithm>

FaxBloC::FaxBloC(std::shared_ptr<FaxRepository> repository, std::shared_ptr<Logger> logger,
                 std::shared_ptr<GlobalStatus> globalStatus)
    : repository_(std::move(repository)), logger_(std::move(logger)), globalStatus_(std::move(globalStatus))
{
    // The boxes point to the page numbers and terms instead of copying them. load() and refresh()
    // read through the pointers when called, so a changed term takes effect with the next request.
    received_.outbox = false;
    received_.page = &receivedPage;
    received_.terms = &receivedTerms;
    sent_.outbox = true;
    sent_.page = &sentPage;
    sent_.terms = &sentTerms;
}

FaxBloC::~FaxBloC() = default;

void FaxBloC::loadInitialData(std::function<void()> done)
{
    std::weak_ptr<char> alive = alive_;
    // The sent list and the lines are asked for once the received list has been answered, even
    // with an error. `done` runs when these two requests have been started, not when they are
    // answered.
    load(received_, false, 1, [this, alive, done] {
        if (alive.lock()) {
            getSendFaxList(false, 1);
            getFaxConfigurations();
        }
        if (done) done();
    });
}

void FaxBloC::getReceivedFaxList(bool isPagination, std::optional<int> page)
{
    load(received_, isPagination, page, nullptr);
}

void FaxBloC::getSendFaxList(bool isPagination, std::optional<int> page)
{
    load(sent_, isPagination, page, nullptr);
}

void FaxBloC::refreshReceivedFaxList(std::function<void()> done)
{
    refresh(received_, std::move(done));
}

void FaxBloC::refreshSendFaxList(std::function<void()> done)
{
    refresh(sent_, std::move(done));
}

void FaxBloC::updatePaging(Box& box)
{
    // One flag stands for two things, a further page on its way and documents being downloaded, so
    // either keeps it up.
    sinkAdd(box.pageLoading, box.guard.pageLoading() || box.downloads > 0);
}

void FaxBloC::load(Box& box, bool isPagination, std::optional<int> page, std::function<void()> done)
{
    std::optional<PagingGuard::Ticket> ticket;
    if (isPagination) {
        // One further page at a time: the one loading will bring the rows.
        ticket = box.guard.nextPage();
        if (!ticket) {
            if (done) done();
            return;
        }
        updatePaging(box);
    } else {
        // A full load takes a new ticket even while another runs. The counter keeps the flag up
        // until the last one settles: with two running, the first answer brings it from 2 to 1 and
        // the second to 0.
        ticket = box.guard.restart();
        ++box.fullLoads;
        sinkAdd(box.fullLoading, true);
    }
    // Without a page number the one kept in the box is asked. The number is copied, because the
    // box's may change before the answer comes.
    if (page) *box.page = *page;
    const int asked = *box.page;
    std::weak_ptr<char> alive = alive_;
    Box* target = &box;
    // Undoes what was raised above and tells the caller. It uses `this` and the box unchecked, so
    // the callback must test `alive` before it calls this.
    const auto settle = [this, target, ticket, isPagination, done] {
        if (isPagination) {
            target->guard.finished(*ticket);
            updatePaging(*target);
        } else if (target->fullLoads > 0 && --target->fullLoads == 0) {
            sinkAdd(target->fullLoading, false);
        }
        if (done) done();
    };
    try {
        repository_->getFaxes(box.outbox, asked, kPageSize, *box.terms,
                              [this, alive, target, ticket, asked, settle, done](Result<QList<FaxModel>> answer) {
                                  // The controller is gone and the box with it, so nothing but the
                                  // caller's `done` may be used.
                                  if (!alive.lock()) {
                                      if (done) done();
                                      return;
                                  }
                                  try {
                                      // An outdated answer is dropped, error or not, but still
                                      // reaches settle(), or the flags and counters would stay up.
                                      if (target->guard.isCurrent(*ticket)) {
                                          // Goes by the kind of ticket, not by the page number
                                          // asked.
                                          const bool firstPage = !ticket->furtherPage;
                                          if (answer.isError() && firstPage) firstPageFailed(*target, answer.getError());
                                          else if (answer.isError()) onError(answer.getError());
                                          else {
                                              if (firstPage) firstPageAnswered(*target);
                                              takeAnswer(*target, asked, answer.value());
                                          }
                                      }
                                  } catch (...) {
                                      // Caught here so that settle() below still runs when
                                      // handling the answer throws.
                                      internalError(AppError::current().describe());
                                  }
                                  settle();
                              });
    } catch (...) {
        internalError(AppError::current().describe());
        settle();
    }
}

void FaxBloC::takeAnswer(Box& box, int askedPage, const QList<FaxModel>& faxes)
{
    // Exactly kPageSize faxes means there may be another page. After a short page 1 the box's
    // number is 1, so a later request without a number asks that page again and replaces the rows.
    const bool full = faxes.size() == kPageSize;
    box.lastFull = full;
    if (askedPage <= 1) {
        // Page 1 replaces the list; an empty one (a search without hits)
        // leaves no rows.
        box.rows = faxes;
        *box.page = full ? 2 : 1;
        sinkAdd(box.list, box.rows);
        return;
    }
    // Nothing was added, so the list is not sent again; lastFull has already been set to false.
    if (faxes.isEmpty()) return;
    // After a short page the number stays: if page 3 came back short, page 3 is asked again, and
    // the check below leaves out the rows already shown.
    if (full) *box.page = askedPage + 1;
    // The faxes already among the last rows came on the page before (the
    // service's list moved) or on this page asked again: not twice.
    QSet<QString> recent;
    // Looks at the last kDedupWindow rows at most; std::max keeps the start at 0 when the list is
    // shorter than that.
    for (qsizetype i = std::max<qsizetype>(0, box.rows.size() - kDedupWindow); i < box.rows.size(); ++i)
        if (box.rows[i].faxFileUuid) recent.insert(*box.rows[i].faxFileUuid);
    for (const FaxModel& fax : faxes) {
        // A fax without an id cannot be compared and is always added.
        if (fax.faxFileUuid && recent.contains(*fax.faxFileUuid)) continue;
        box.rows.append(fax);
    }
    sinkAdd(box.list, box.rows);
}

void FaxBloC::firstPageFailed(Box& box, const AppError& error)
{
    // Without rows the list itself says why; rows shown stay, with the
    // message over them.
    if (box.rows.isEmpty()) {
        logger_->log(error.describe());
        sinkAdd(box.failure, std::optional<AppError>(error));
    } else {
        onError(error);
    }
    // Other errors would come back on a repeat, so the box is marked for a new try only where the
    // service answering again can help.
    if (!ServiceReachability::passesWhenServiceAnswers(error)) return;
    box.waitsForService = true;
    waitForService();
}

void FaxBloC::firstPageAnswered(Box& box)
{
    // An answer cancels the repeat still waiting for this list.
    box.waitsForService = false;
    // Sends the empty value only if a failure is set, so listeners are not woken on each
    // successful load.
    if (box.failure.hasValue() && box.failure.value()) sinkAdd(box.failure, std::optional<AppError>());
}

void FaxBloC::configurationsFailed(const AppError& error)
{
    // The same rule as for the lists: with no lines to show, the failure takes their place;
    // otherwise they stay and the error goes to onError().
    if (!configurations_.hasValue() || configurations_.value().isEmpty()) {
        logger_->log(error.describe());
        sinkAdd(configurationFailure_, std::optional<AppError>(error));
    } else {
        onError(error);
    }
    if (!ServiceReachability::passesWhenServiceAnswers(error)) return;
    linesWaitForService_ = true;
    waitForService();
}

void FaxBloC::waitForService()
{
    // Without a reachability object the marks stay set, but nothing is repeated automatically.
    if (!reachability_) return;
    std::weak_ptr<char> alive = alive_;
    // The marks are read when the service answers, not when this is registered. If several
    // failures registered a callback, the first one clears the marks and the others find nothing
    // to do.
    reachability_->whenNextAnswered([this, alive] {
        if (!alive.lock()) return;
        // What answered since is not asked again.
        for (Box* waiting : {&received_, &sent_}) {
            if (!waiting->waitsForService) continue;
            // Cleared before the load, because a load that fails at once may set the mark again,
            // and clearing it afterwards would lose that.
            waiting->waitsForService = false;
            load(*waiting, false, 1, nullptr);
        }
        if (linesWaitForService_) {
            linesWaitForService_ = false;
            loadConfigurations(true, nullptr);
        }
    });
}

// Asks page 1 again without raising the full-loading flag; the caller learns of the end through
// `done`. The box's page number is left alone until the answer is in, so an error does not change
// it.
void FaxBloC::refresh(Box& box, std::function<void()> done)
{
    const PagingGuard::Ticket ticket = box.guard.restart();
    std::weak_ptr<char> alive = alive_;
    Box* target = &box;
    try {
        repository_->getFaxes(box.outbox, 1, kPageSize, *box.terms,
                              [this, alive, target, ticket, done](Result<QList<FaxModel>> answer) {
                                  // An outdated answer leaves the rows alone, but `done` below
                                  // still runs, so the caller is not left waiting.
                                  if (alive.lock() && target->guard.isCurrent(ticket)) {
                                      try {
                                          if (answer.isError()) {
                                              firstPageFailed(*target, answer.getError());
                                          } else {
                                              firstPageAnswered(*target);
                                              const QList<FaxModel>& faxes = answer.value();
                                              target->rows = faxes;
                                              target->lastFull = faxes.size() == kPageSize;
                                              *target->page = faxes.isEmpty() ? 1 : 2;
                                              sinkAdd(target->list, target->rows);
                                          }
                                      } catch (...) {
                                          internalError(AppError::current().describe());
                                      }
                                  }
                                  if (done) done();
                              });
    } catch (...) {
        internalError(AppError::current().describe());
        if (done) done();
    }
}

void FaxBloC::getFaxConfigurations()
{
    loadConfigurations(true, nullptr);
}

// Passes false, so the loading flag is not touched and `done` alone marks the end.
void FaxBloC::refreshFaxConfigurations(std::function<void()> done)
{
    loadConfigurations(false, std::move(done));
}

void FaxBloC::loadConfigurations(bool withFlag, std::function<void()> done)
{
    if (withFlag) sinkAdd(configurationLoading_, true);
    std::weak_ptr<char> alive = alive_;
    // Unlike the one in load(), this tests `alive` itself, since the callback also calls it after
    // the controller is gone.
    const auto settle = [this, alive, withFlag, done] {
        if (withFlag && alive.lock()) sinkAdd(configurationLoading_, false);
        if (done) done();
    };
    try {
        repository_->getFaxConfigurations(1, kConfigurationLimit,
                                          [this, alive, settle](Result<QList<FaxConfiguration>> answer) {
                                              if (alive.lock()) {
                                                  if (answer.isError()) {
                                                      configurationsFailed(answer.getError());
                                                  } else {
                                                      // Lines that have arrived need no repeat, and a
                                                      // failure shown earlier is taken back before they
                                                      // are sent.
                                                      linesWaitForService_ = false;
                                                      if (configurationFailure_.hasValue() && configurationFailure_.value())
                                                          sinkAdd(configurationFailure_, std::optional<AppError>());
                                                      sinkAdd(configurations_, answer.value());
                                                  }
                                              }
                                              settle();
                                          });
    } catch (...) {
        internalError(AppError::current().describe());
        settle();
    }
}

void FaxBloC::getFaxDocument(const QString& faxFileUuid, const QString& fileName, bool fromReceivedList)
{
    Box& box = fromReceivedList ? received_ : sent_;
    // Counted, not just flagged: of two downloads in the same list, the first to finish leaves the
    // flag up for the second.
    ++box.downloads;
    updatePaging(box);
    std::weak_ptr<char> alive = alive_;
    Box* target = &box;
    const auto settle = [this, alive, target] {
        if (!alive.lock()) return;
        --target->downloads;
        updatePaging(*target);
    };
    try {
        repository_->getFaxDocument(faxFileUuid, DocumentModel{fileName, QStringLiteral(".pdf")},
                                    [this, alive, settle](Result<QString> answer) {
                                        // Lowers the count before the outcome is sent, so a
                                        // listener to the file or the error sees the download as
                                        // finished. It tests `alive` itself and may therefore come
                                        // before the check.
                                        settle();
                                        if (!alive.lock()) return;
                                        if (answer.isSuccess()) {
                                            sinkAdd(downloadFile_, answer.value());
                                            return;
                                        }
                                        // Where documentErrorText() has a text for the error, that
                                        // is shown; the rest take the usual way through onError().
                                        if (const auto text = FaxRepository::documentErrorText(answer.getError()))
                                            sinkAdd(errorMessageStream(), std::optional<QString>(*text));
                                        else
                                            onError(answer.getError());
                                    });
    } catch (...) {
        settle();
        internalError(AppError::current().describe());
    }
}

// For exceptions: the details go to the log, and the user sees the general internal error text.
void FaxBloC::internalError(const QString& what)
{
    logger_->log(what);
    sinkAdd(errorMessageStream(), std::optional<QString>(CustomLocalizationsDelegate::stringsBase->internalServerError()));
}

void FaxBloC::dispose()
{
    // Must come before the streams are closed: from here each callback's lock() fails, so a late
    // answer does not write to a closed stream.
    alive_.reset();
    disposeErrorHandlerBloC();
    if (reachability_) reachability_->stop();
    for (Box* box : {&received_, &sent_}) {
        box->failure.close();
        box->list.close();
        box->fullLoading.close();
        box->pageLoading.close();
    }
    configurations_.close();
    configurationFailure_.close();
    configurationLoading_.close();
    downloadFile_.close();
}

bool FaxBloC::quickActionActive()
{
    // Without a GlobalStatus the answer is false.
    return globalStatus_ && globalStatus_->takeNewFaxQuickAction();
}
