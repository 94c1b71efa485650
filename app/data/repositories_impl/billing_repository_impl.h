#pragma once

#include "data/repositories_impl/base_repository.h"
#include "domain/repository/billing_repository.h"

#include <QHash>
#include <QObject>

#include <memory>

class AccessManager;
class BillingApi;
class Logger;
class NetworkStatusHandler;
class UserDao;

// BillingRepository on the billing client. Holds the invoices and payments
// fetched so far with their next pages, the last fetched methods and the
// last balance, all in memory. Build it with std::make_shared: an answer
// keeps it alive until it arrives.
class BillingRepositoryImpl : public BillingRepository,
                              public BaseRepository,
                              public std::enable_shared_from_this<BillingRepositoryImpl> {
public:
    // The access manager is looked up at every use, so a change of roles
    // takes effect at once.
    using AccessManagerLookup = std::function<std::shared_ptr<AccessManager>()>;

    // Looks the access manager up in the registry.
    BillingRepositoryImpl(std::shared_ptr<BillingApi> billingApi, std::shared_ptr<Logger> logger,
                          std::shared_ptr<NetworkStatusHandler> networkStatus, std::shared_ptr<UserDao> userDao);
    BillingRepositoryImpl(std::shared_ptr<BillingApi> billingApi, std::shared_ptr<Logger> logger,
                          std::shared_ptr<NetworkStatusHandler> networkStatus, std::shared_ptr<UserDao> userDao,
                          AccessManagerLookup accessManager);

    void getInvoices(bool refresh, bool isPaginate, Answer<InvoiceList> done) override;
    void getPaymentsMade(bool refresh, bool isPaginate, Answer<PaymentList> done) override;
    double getBalanceDue() override;
    bool balanceDueKnown() const override { return balanceKnown_ || !invoices_.items->isEmpty(); }
    void getBalanceDueFromApi(std::function<void(double)> done) override;
    void getPaymentsMethod(Answer<QList<PaymentMethodModel>> done) override;
    QList<PaymentMethodModel> paymentMethods() const override { return methods_; }
    void stopRecurrent(const QString& methodId, Answer<bool> done) override;
    void doRecurrent(const QString& methodId, Answer<bool> done) override;
    void disablePaymentMethod(const QString& methodId, Answer<bool> done) override;
    void getInvoiceDocument(const QString& invoiceId, const DocumentModel& document, Answer<QString> done) override;
    void getPaymentDocument(const QString& transactionId, const DocumentModel& document,
                            Answer<QString> done) override;
    void makePayment(const InvoicePaymentModel& request, Answer<bool> done) override;
    bool paymentPending(const QString& invoiceId) const override { return pending_.contains(invoiceId); }
    void registerNewCreditCard(const InvoicePaymentModel& request, Answer<bool> done) override;
    void cleanCache() override;

    // The next page each list fetches.
    int invoicePage() const { return invoices_.page; }
    int paymentPage() const { return payments_.page; }

protected:
    std::shared_ptr<Logger> errorLogger() const override { return logger_; }

private:
    // One of the two paged lists: its held items and its next page. `epoch`
    // counts the refreshes: a page asked for before the last one changes
    // nothing.
    template <class T>
    struct Paged {
        std::shared_ptr<QList<T>> items = std::make_shared<QList<T>>();
        int page = 1;
        quint64 epoch = 0;
    };
    using Action = void (BillingApi::*)(const QString&, std::function<void(bool)>,
                                        std::function<void(const AppError&)>);
    using PaymentCall = void (BillingApi::*)(QString, std::function<void(bool)>,
                                             std::function<void(const AppError&)>);

    // The incremental paging both lists share; `fetch(domain, page, answer,
    // failed)` asks the client for one page.
    template <class T, class Fetch>
    void paged(Paged<T>& list, bool refresh, bool isPaginate, Fetch fetch,
               Answer<std::shared_ptr<const QList<T>>> done);
    template <class T>
    static void addPage(Paged<T>& list, int fetchedPage, const QList<T>& fetched);

    bool isAdmin() const;
    bool online() const;
    std::optional<QString> currentDomain() const;
    void later(std::function<void()> answer);
    template <class T, class Call>
    void forward(Call call, Answer<T> done);
    void methodAction(Action action, const QString& methodId, Answer<bool> done);
    // Sends a payment body; nothing here keeps it.
    void pay(PaymentCall send, QString body, Answer<bool> done);
    // Invoices the service answered that were pending since before `since`
    // are pending no more: the list shows their state.
    void settlePending(const QList<InvoiceModel>& shown, quint64 since);
    // Whether a failed payment may still have been charged: the request may
    // have reached the service, which did not say no.
    static bool outcomeUnknown(const AppError& error);
    static double openTotal(const QList<InvoiceModel>& invoices);

    std::shared_ptr<BillingApi> billingApi_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<NetworkStatusHandler> networkStatus_;
    std::shared_ptr<UserDao> userDao_;
    AccessManagerLookup accessManager_;

    Paged<InvoiceModel> invoices_;
    Paged<PaymentMadeModel> payments_;
    QList<PaymentMethodModel> methods_;
    double balanceDue_ = 0.0;
    // The service gave balanceDue_ (a first page of invoices it answered).
    bool balanceKnown_ = false;
    // Invoices whose payment was accepted or has no known outcome, each with
    // the tick of the payment clock at which it became pending.
    QHash<QString, quint64> pending_;
    quint64 paymentClock_ = 0;
    // Counts cleanCache() calls: answers to requests made before the last
    // one change nothing held.
    quint64 generation_ = 0;
    QObject context_;
};
