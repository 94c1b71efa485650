#pragma once

#include "data/network/service_reachability.h"
#include "domain/models/invoice_model.h"
#include "domain/models/payment_made_model.h"
#include "domain/models/payment_method_model.h"
#include "domain/repository/billing_repository.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/base/list_view/paging_guard.h"
#include "utils/logger.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The billing page's controller: the invoices and the payments made, loaded
// ten at a time; the balance due; the stored payment methods and their
// recurring-billing and delete actions; the invoice and payment PDFs.
//
// - A forced load or a refresh starts a list again from its first page; a
//   further page is asked for only while none of that list is loading, and
//   its answer is dropped when the list was started again meanwhile.
// - The balance is a figure the service gave, never one made up: the one
//   the repository holds from before when it has one (at once), then the
//   one of every invoice load that succeeded; none until then.
// - A failure leaves the lists as they were and shows its message, an
//   unexpected one too. A first page (or the methods) that fails while its
//   list shows no rows leaves no message: the list says why in place of its
//   rows (its failure stream), and loads again by itself once the service
//   answers (reloadWhenServiceAnswers), unless the service refused it (4xx).
class BillingBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    BillingBloC(std::shared_ptr<BillingRepository> repository, std::shared_ptr<Logger> logger);

    BehaviorSubject<QList<InvoiceModel>>& invoicesStream() { return invoices_; }
    BehaviorSubject<QList<PaymentMadeModel>>& paymentsMadeStream() { return payments_; }
    BehaviorSubject<QList<PaymentMethodModel>>& paymentsMethodStream() { return methods_; }
    // None while no figure came from the service.
    BehaviorSubject<std::optional<double>>& balanceDueStream() { return balanceDue_; }
    // Why the list's first page could not load while it showed no rows;
    // none once one answered.
    BehaviorSubject<std::optional<AppError>>& invoicesFailureStream() { return invoiceList_.failure; }
    BehaviorSubject<std::optional<AppError>>& paymentsFailureStream() { return paymentList_.failure; }
    BehaviorSubject<std::optional<AppError>>& paymentsMethodFailureStream() { return methodsFailure_; }
    BehaviorSubject<bool>& invoiceFullScreenLoadingStream() { return invoiceFullScreen_; }
    BehaviorSubject<bool>& invoiceLoadingStream() { return invoiceLoading_; }
    BehaviorSubject<bool>& paymentsFullScreenLoadingStream() { return paymentsFullScreen_; }
    BehaviorSubject<bool>& paymentsLoadingStream() { return paymentsLoading_; }
    BehaviorSubject<bool>& paymentsMethodLoadingStream() { return methodsLoading_; }
    BehaviorSubject<QString>& downloadInvoiceFileStream() { return invoiceFile_; }
    BehaviorSubject<QString>& downloadPaymentFileStream() { return paymentFile_; }

    // Once a list failed, the next sample of `monitor` in which the service
    // answered loads it again (with its loading flag). Without a monitor a
    // failed list waits for the user's refresh.
    void reloadWhenServiceAnswers(std::shared_ptr<NetworkQualityMonitor> monitor)
    {
        reachability_ = monitor ? std::make_unique<ServiceReachability>(std::move(monitor)) : nullptr;
    }

    // The balance the repository holds, when the service gave it; then the
    // three first loads at once: invoices, payments, methods.
    void loadInitialData();
    void getInvoices(bool forceLoad = false, bool isPagination = false);
    void getPaymentsMade(bool forceLoad = false, bool isPagination = false);
    // Page 1 again without a loading flag; `done` runs once it answered.
    void refreshInvoices(std::function<void()> done = nullptr);
    void refreshPaymentsMade(std::function<void()> done = nullptr);
    void getPaymentsMethod(std::function<void()> done = nullptr);
    void stopRecurrentPaymentMethod(const QString& methodId);
    void doRecurrentPaymentMethod(const QString& methodId);
    void deletePaymentMethod(const QString& methodId);
    // Downloads the PDF as `fileName` + ".pdf" into the download folder.
    void getInvoiceDocument(const QString& invoiceId, const QString& fileName);
    void getPaymentDocument(const QString& paymentId, const QString& fileName);
    void getBalanceDue();

    // Whether the invoice may be paid from here: it is open and no payment of
    // it is pending (accepted, or sent without a known outcome, and not yet
    // shown by a list from the service).
    bool invoicePayable(const InvoiceModel& invoice) const;
    // True when the invoice may be paid; otherwise says why and answers false.
    bool mayPay(const InvoiceModel& invoice);
    // The payment page of `invoiceId` closed; `paid` is what it handed back.
    // When a payment may have been made, the rows show the invoice as
    // pending at once and both lists are loaded again.
    void paymentPageClosed(const QString& invoiceId, bool paid);

    // Whether the last answer of the list brought a whole page, so a
    // further page may hold more (a list too short to scroll asks for it).
    bool invoicesMayHaveMore() const { return invoiceList_.mayHaveMore; }
    bool paymentsMayHaveMore() const { return paymentList_.mayHaveMore; }
    bool invoicePageLoading() const { return invoiceList_.guard.pageLoading(); }
    bool paymentPageLoading() const { return paymentList_.guard.pageLoading(); }

    // "invoice_" / "payment_", the number (path separators and parent steps
    // replaced), "_" and the local time in ISO 8601 form without a zone,
    // with milliseconds (and microseconds when not zero).
    static QString documentFileName(const QString& prefix, const QString& number, const QDateTime& now);

    void dispose() override;

private:
    // What the controller keeps of one paged list.
    struct ListState {
        PagingGuard guard;
        qsizetype shown = 0;
        bool mayHaveMore = false;
        // Page 1 failed: loaded again once the service answers.
        bool waitsForService = false;
        BehaviorSubject<std::optional<AppError>> failure{std::optional<AppError>()};
    };
    enum class ListKind { invoices, payments };
    enum class Flag { none, fullScreen, paging };

    void loadList(ListKind kind, bool forceLoad, bool isPagination, Flag flag, std::function<void()> done);
    void methodAction(void (BillingRepository::*action)(const QString&, BillingRepository::Answer<bool>),
                      const QString& methodId);
    void download(bool invoice, const QString& id, const QString& fileName);
    void setFlag(BehaviorSubject<bool>& flag, bool value) { sinkAdd(flag, value); }
    // A first page (or the methods) failed / answered; `showsRows`: the
    // list shows rows now.
    void firstLoadFailed(BehaviorSubject<std::optional<AppError>>& failure, bool showsRows, bool& waits,
                         const AppError& error);
    void firstLoadAnswered(BehaviorSubject<std::optional<AppError>>& failure, bool& waits);
    // Loads again what waits for the service, once it answers.
    void waitForService();
    void actionFailed(const AppError& error);
    // A failure nothing foresaw: logged, and said.
    void unexpected(const AppError& error);

    std::shared_ptr<BillingRepository> repository_;
    std::shared_ptr<Logger> logger_;
    ListState invoiceList_;
    ListState paymentList_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();

    BehaviorSubject<QList<InvoiceModel>> invoices_;
    BehaviorSubject<QList<PaymentMadeModel>> payments_;
    BehaviorSubject<QList<PaymentMethodModel>> methods_;
    bool methodsWaitForService_ = false;
    BehaviorSubject<std::optional<AppError>> methodsFailure_{std::optional<AppError>()};
    std::unique_ptr<ServiceReachability> reachability_;

    BehaviorSubject<std::optional<double>> balanceDue_;
    BehaviorSubject<bool> invoiceFullScreen_;
    BehaviorSubject<bool> invoiceLoading_;
    BehaviorSubject<bool> paymentsFullScreen_;
    BehaviorSubject<bool> paymentsLoading_;
    BehaviorSubject<bool> methodsLoading_;
    BehaviorSubject<QString> invoiceFile_;
    BehaviorSubject<QString> paymentFile_;
};
