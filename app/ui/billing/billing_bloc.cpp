/*
 * Fetches invoices, payments, payment methods and PDFs through the repository and publishes them
 * on subjects. Both paged lists run through loadList, where a ticket from the list's PagingGuard
 * decides whether an answer may still change the list. Callbacks hold a weak reference to alive_,
 * which dispose() drops before it closes the subjects, so a late answer leaves them alone. A
 * failed first load that may pass later marks its list, and waitForService loads the marked ones
 * again.
 */
#include "ui/billing/billing_bloc.h"

#include "data/api/billing_api.h"
#include "res/strings/custom_localizations_delegate.h"

BillingBloC::BillingBloC(std::shared_ptr<BillingRepository> repository, std::shared_ptr<Logger> logger)
    : repository_(std::move(repository)), logger_(std::move(logger))
{
}

void BillingBloC::loadInitialData()
{
    if (repository_->balanceDueKnown()) getBalanceDue();
    getInvoices(true);
    getPaymentsMade(true);
    getPaymentsMethod();
}

void BillingBloC::getInvoices(bool forceLoad, bool isPagination)
{
    // The paging flag goes with a further page, the full-screen flag with a load from the first
    // page.
    loadList(ListKind::invoices, forceLoad, isPagination, isPagination ? Flag::paging : Flag::fullScreen, nullptr);
}

void BillingBloC::getPaymentsMade(bool forceLoad, bool isPagination)
{
    loadList(ListKind::payments, forceLoad, isPagination, isPagination ? Flag::paging : Flag::fullScreen, nullptr);
}

void BillingBloC::refreshInvoices(std::function<void()> done)
{
    loadList(ListKind::invoices, true, false, Flag::none, std::move(done));
}

void BillingBloC::refreshPaymentsMade(std::function<void()> done)
{
    loadList(ListKind::payments, true, false, Flag::none, std::move(done));
}

// Common path of both lists: take a ticket, raise the flag, ask the repository, publish the answer
// if the ticket is still current, then settle. Settling comes last in success, failure and
// exception alike.
void BillingBloC::loadList(ListKind kind, bool forceLoad, bool isPagination, Flag flag, std::function<void()> done)
{
    const bool invoices = kind == ListKind::invoices;
    // The callbacks below capture this member by reference, so each of them must see alive_ still
    // held before it uses the state.
    ListState& state = invoices ? invoiceList_ : paymentList_;
    std::optional<PagingGuard::Ticket> ticket;
    if (isPagination) {
        // One further page of a list at a time: two answers for the same
        // page would move the repository's page counter on twice.
        ticket = state.guard.nextPage();
        if (!ticket) {
            // No request goes out, but done still runs, so a caller waiting for the end is not
            // left waiting.
            if (done) done();
            return;
        }
    } else {
        // Starting over makes this ticket the current one, so an answer to an earlier request no
        // longer passes the current() test below.
        ticket = state.guard.restart();
    }
    BehaviorSubject<bool>* flagSubject = nullptr;
    if (flag == Flag::paging) flagSubject = invoices ? &invoiceLoading_ : &paymentsLoading_;
    else if (flag == Flag::fullScreen) flagSubject = invoices ? &invoiceFullScreen_ : &paymentsFullScreen_;
    if (flagSubject) setFlag(*flagSubject, true);

    // Weak, so that pending callbacks do not keep the token alive; it expires with dispose() or
    // with the controller itself.
    std::weak_ptr<char> alive = alive_;
    // Runs once the request has answered, whatever the outcome.
    auto settle = [this, alive, &state, ticket = *ticket, flagSubject, done] {
        if (alive.lock()) {
            state.guard.finished(ticket);
            if (flagSubject) setFlag(*flagSubject, false);
        }
        // Outside the alive test: done runs even after dispose(), so it must not count on this
        // controller.
        if (done) done();
    };
    // Whether this answer may still set the list.
    auto current = [this, alive, &state, ticket = *ticket] {
        return alive.lock() && state.guard.isCurrent(ticket);
    };
    auto shown = [&state](qsizetype size) {
        // With pages of ten, growing from 10 to 20 rows leaves this true; growing from 10 to 17,
        // or staying at 20, makes it false.
        state.mayHaveMore = size > state.shown && size % BillingApi::kPageSize == 0;
        state.shown = size;
    };
    // A first page that failed while no rows show is said in the list's
    // place; any other failure as a message.
    auto failed = [this, &state, isPagination](const AppError& error, bool showsRows) {
        if (isPagination) onError(error);
        else firstLoadFailed(state.failure, showsRows, state.waitsForService, error);
    };
    auto answered = [this, &state, isPagination] {
        // A further page leaves the first page's failure and waiting mark untouched.
        if (!isPagination) firstLoadAnswered(state.failure, state.waitsForService);
    };
    try {
        if (invoices) {
            repository_->getInvoices(
                forceLoad, isPagination,
                [this, settle, current, shown, failed, answered](Result<BillingRepository::InvoiceList> answer) {
                    if (current()) {
                        if (answer.isError()) {
                            failed(answer.getError(), invoices_.hasValue() && !invoices_.value().isEmpty());
                        } else {
                            // Clears the failure before the rows go out, so listeners do not get
                            // new rows while the old failure still stands.
                            answered();
                            // A successful answer without a list counts as an empty list, so the
                            // subject still gets a value.
                            const QList<InvoiceModel> list = answer.value() ? *answer.value() : QList<InvoiceModel>();
                            shown(list.size());
                            sinkAdd(invoices_, list);
                            // Only an invoice load publishes the balance again; the payments
                            // branch leaves it alone.
                            getBalanceDue();
                        }
                    }
                    // Outside the current() test: an outdated answer must hand back its ticket and
                    // run done as well.
                    settle();
                });
        } else {
            repository_->getPaymentsMade(
                forceLoad, isPagination,
                [this, settle, current, shown, failed, answered](Result<BillingRepository::PaymentList> answer) {
                    if (current()) {
                        if (answer.isError()) {
                            failed(answer.getError(), payments_.hasValue() && !payments_.value().isEmpty());
                        } else {
                            answered();
                            const QList<PaymentMadeModel> list =
                                answer.value() ? *answer.value() : QList<PaymentMadeModel>();
                            shown(list.size());
                            sinkAdd(payments_, list);
                        }
                    }
                    settle();
                });
        }
    } catch (...) {
        // When the call itself throws, the flag and the ticket are released here; otherwise the
        // list would go on showing as loading.
        unexpected(AppError::current());
        settle();
    }
}

void BillingBloC::getBalanceDue()
{
    // A balance the service never gave is not a zero balance.
    if (!repository_->balanceDueKnown()) return;
    // Waits for no request: it passes on the figure the repository holds at this moment.
    sinkAdd(balanceDue_, std::optional<double>(repository_->getBalanceDue()));
}

void BillingBloC::firstLoadFailed(BehaviorSubject<std::optional<AppError>>& failure, bool showsRows, bool& waits,
                                  const AppError& error)
{
    // Without rows the list itself says why; rows shown stay, with the
    // message over them.
    if (showsRows) {
        onError(error);
    } else {
        logger_->log(error.describe());
        sinkAdd(failure, std::optional<AppError>(error));
    }
    // An error that would only come back leaves here without the mark, so the list is not asked
    // for again by itself.
    if (!ServiceReachability::passesWhenServiceAnswers(error)) return;
    // Marked before the wait is registered, because the callback reloads marked lists only.
    waits = true;
    waitForService();
}

void BillingBloC::firstLoadAnswered(BehaviorSubject<std::optional<AppError>>& failure, bool& waits)
{
    waits = false;
    // An empty failure is sent only to replace a real one, so ordinary loads cause no needless
    // update.
    if (failure.hasValue() && failure.value()) sinkAdd(failure, std::optional<AppError>());
}

void BillingBloC::waitForService()
{
    // The mark stays set without a monitor, but nothing acts on it until a load succeeds and
    // clears it.
    if (!reachability_) return;
    std::weak_ptr<char> alive = alive_;
    // One callback serves all three lists and looks at the marks when it runs, not when it was
    // registered.
    reachability_->whenNextAnswered([this, alive] {
        if (!alive.lock()) return;
        // What answered since is not asked again.
        if (invoiceList_.waitsForService) {
            // Cleared before the load, so that a new failure can set it again and register the
            // next wait.
            invoiceList_.waitsForService = false;
            getInvoices(true);
        }
        if (paymentList_.waitsForService) {
            paymentList_.waitsForService = false;
            getPaymentsMade(true);
        }
        if (methodsWaitForService_) {
            methodsWaitForService_ = false;
            getPaymentsMethod();
        }
    });
}

// The methods come as one list without pages, so no ticket is taken: an answer is dropped only
// after dispose().
void BillingBloC::getPaymentsMethod(std::function<void()> done)
{
    setFlag(methodsLoading_, true);
    std::weak_ptr<char> alive = alive_;
    auto settle = [this, alive, done] {
        if (alive.lock()) setFlag(methodsLoading_, false);
        if (done) done();
    };
    try {
        repository_->getPaymentsMethod([this, alive, settle](Result<QList<PaymentMethodModel>> answer) {
            if (alive.lock()) {
                if (answer.isError()) {
                    // Rows already shown decide where the failure appears, as for the paged lists.
                    firstLoadFailed(methodsFailure_, methods_.hasValue() && !methods_.value().isEmpty(),
                                    methodsWaitForService_, answer.getError());
                } else {
                    firstLoadAnswered(methodsFailure_, methodsWaitForService_);
                    sinkAdd(methods_, answer.value());
                }
            }
            settle();
        });
    } catch (...) {
        unexpected(AppError::current());
        settle();
    }
}

void BillingBloC::unexpected(const AppError& error)
{
    logger_->error(error.describe());
    onError(error);
}

// The detail goes to the log only; the user gets the general server error text, unlike in
// unexpected(), which shows the error itself.
void BillingBloC::actionFailed(const AppError& error)
{
    logger_->log(error.describe());
    onError(CustomLocalizationsDelegate::stringsBase->internalServerError());
}

// Shared by the three actions on a stored method; the member pointer picks the repository call. A
// success loads the methods again, so the rows come from the repository and are not edited here.
void BillingBloC::methodAction(void (BillingRepository::*action)(const QString&, BillingRepository::Answer<bool>),
                               const QString& methodId)
{
    setFlag(methodsLoading_, true);
    std::weak_ptr<char> alive = alive_;
    try {
        ((*repository_).*action)(methodId, [this, alive](Result<bool> answer) {
            if (!alive.lock()) return;
            if (answer.isError()) onError(answer.getError());
            else if (answer.value()) getPaymentsMethod();
            // Refused without a request: only an administrator may change them.
            else onError(CustomLocalizationsDelegate::stringsBase->forbidden());
            setFlag(methodsLoading_, false);
        });
    } catch (...) {
        // Reached when the call throws instead of answering; the flag raised above has to come
        // down here too.
        actionFailed(AppError::current());
        setFlag(methodsLoading_, false);
    }
}

void BillingBloC::stopRecurrentPaymentMethod(const QString& methodId)
{
    methodAction(&BillingRepository::stopRecurrent, methodId);
}

void BillingBloC::doRecurrentPaymentMethod(const QString& methodId)
{
    methodAction(&BillingRepository::doRecurrent, methodId);
}

void BillingBloC::deletePaymentMethod(const QString& methodId)
{
    methodAction(&BillingRepository::disablePaymentMethod, methodId);
}

void BillingBloC::getInvoiceDocument(const QString& invoiceId, const QString& fileName)
{
    download(true, invoiceId, fileName);
}

void BillingBloC::getPaymentDocument(const QString& paymentId, const QString& fileName)
{
    download(false, paymentId, fileName);
}

// The kind picks the flag and the file subject once, and both are captured by reference. They are
// members, so the callback may use them only after its alive test. A download shares its flag with
// the loading of further pages.
void BillingBloC::download(bool invoice, const QString& id, const QString& fileName)
{
    BehaviorSubject<bool>& flag = invoice ? invoiceLoading_ : paymentsLoading_;
    BehaviorSubject<QString>& file = invoice ? invoiceFile_ : paymentFile_;
    setFlag(flag, true);
    const DocumentModel document{fileName, QStringLiteral(".pdf")};
    std::weak_ptr<char> alive = alive_;
    auto answered = [this, alive, &flag, &file](Result<QString> answer) {
        if (!alive.lock()) return;
        // A failure sends only a message; the file subject keeps its last value.
        if (answer.isError()) onError(answer.getError());
        else sinkAdd(file, answer.value());
        setFlag(flag, false);
    };
    try {
        if (invoice) repository_->getInvoiceDocument(id, document, answered);
        else repository_->getPaymentDocument(id, document, answered);
    } catch (...) {
        actionFailed(AppError::current());
        setFlag(flag, false);
    }
}

bool BillingBloC::invoicePayable(const InvoiceModel& invoice) const
{
    return invoice.status == InvoiceStatus::OPEN && !repository_->paymentPending(invoice.id);
}

bool BillingBloC::mayPay(const InvoiceModel& invoice)
{
    if (invoicePayable(invoice)) return true;
    const StringsBase& strings = *CustomLocalizationsDelegate::stringsBase;
    // An open invoice gets here only because a payment of it is pending, so the status alone picks
    // the right message.
    onError(invoice.status == InvoiceStatus::OPEN ? strings.paymentAwaitingReload() : strings.invoiceNotOpen());
    return false;
}

void BillingBloC::paymentPageClosed(const QString& invoiceId, bool paid)
{
    // An unpaid close still goes on when the repository holds a pending payment for the invoice,
    // since its outcome may be unknown. With neither, nothing changed and nothing is loaded.
    // Sending the same rows again below makes listeners ask invoicePayable() afresh.
    if (!paid && !repository_->paymentPending(invoiceId)) return;
    // The rows show the invoice as pending until the reload answers.
    if (invoices_.hasValue()) sinkAdd(invoices_, invoices_.value());
    // Both lists are forced: the payment can change the invoice's status and add a row to the
    // payments.
    getInvoices(true);
    getPaymentsMade(true);
}

QString BillingBloC::documentFileName(const QString& prefix, const QString& number, const QDateTime& now)
{
    QString safeNumber = number;
    // Separators go first, then each pair of dots: "2024/15" becomes "2024-15", and "../7" becomes
    // "..-7" and then "--7". The result can no longer name another folder.
    safeNumber.replace(QLatin1Char('/'), QLatin1Char('-'));
    safeNumber.replace(QLatin1Char('\\'), QLatin1Char('-'));
    safeNumber.replace(QLatin1String(".."), QLatin1String("-"));
    // QDateTime keeps milliseconds only: the microseconds are always zero.
    return prefix + safeNumber + QLatin1Char('_') + now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void BillingBloC::dispose()
{
    // Must come first: from here on pending callbacks find the token gone and do not touch the
    // subjects closed below.
    alive_.reset();
    // Ends the wait for the service, so no reload starts while the subjects are closing.
    if (reachability_) reachability_->stop();
    invoiceList_.failure.close();
    paymentList_.failure.close();
    methodsFailure_.close();
    invoices_.close();
    payments_.close();
    methods_.close();
    balanceDue_.close();
    invoiceFullScreen_.close();
    invoiceLoading_.close();
    paymentsFullScreen_.close();
    paymentsLoading_.close();
    methodsLoading_.close();
    invoiceFile_.close();
    paymentFile_.close();
    // The loading and error parts of the base classes close last, after this class's own subjects.
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
}
