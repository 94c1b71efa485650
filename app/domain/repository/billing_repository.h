#pragma once

#include "domain/models/document_model.h"
#include "domain/models/invoice_model.h"
#include "domain/models/invoice_payment_model.h"
#include "domain/models/payment_made_model.h"
#include "domain/models/payment_method_model.h"
#include "domain/result.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The company's billing for the billing screens and the balance badges:
// invoices and payments with incremental paging, the balance due, the stored
// payment methods and their actions, the PDFs, paying an invoice and adding a
// card. Reads and actions need the admin flag. Nothing goes to disk; the
// lists live in memory until cleanCache(). Every operation that answers a
// Result answers once, on the event loop, and never throws.
class BillingRepository {
public:
    template <class T>
    using Answer = std::function<void(Result<T>)>;
    // The held list itself: later pages extend it.
    using InvoiceList = std::shared_ptr<const QList<InvoiceModel>>;
    using PaymentList = std::shared_ptr<const QList<PaymentMadeModel>>;

    virtual ~BillingRepository() = default;

    // The held invoices. `refresh` starts again from page 1 with a new list;
    // `isPaginate` fetches the next page; otherwise a held list is answered
    // without a request.
    virtual void getInvoices(bool refresh, bool isPaginate, Answer<InvoiceList> done) = 0;
    virtual void getPaymentsMade(bool refresh, bool isPaginate, Answer<PaymentList> done) = 0;
    // The sum of the open invoices held (the last value when none are held).
    virtual double getBalanceDue() = 0;
    // Whether getBalanceDue() is a figure the service gave (invoices it
    // answered are held, or a first page it answered set the balance) since
    // the last cleanCache(); false while the balance is only the initial 0.
    virtual bool balanceDueKnown() const = 0;
    // The sum of the open invoices of the service's first page; never fails
    // (the last value on any failure).
    virtual void getBalanceDueFromApi(std::function<void(double)> done) = 0;
    // The enabled stored methods; also held for the payment page.
    virtual void getPaymentsMethod(Answer<QList<PaymentMethodModel>> done) = 0;
    // The methods the last getPaymentsMethod() kept (empty at first, offline
    // or without the admin flag); read without a request.
    virtual QList<PaymentMethodModel> paymentMethods() const = 0;
    virtual void stopRecurrent(const QString& methodId, Answer<bool> done) = 0;
    virtual void doRecurrent(const QString& methodId, Answer<bool> done) = 0;
    virtual void disablePaymentMethod(const QString& methodId, Answer<bool> done) = 0;
    // Download a PDF; answer the local path of the saved file.
    virtual void getInvoiceDocument(const QString& invoiceId, const DocumentModel& document, Answer<QString> done) = 0;
    virtual void getPaymentDocument(const QString& transactionId, const DocumentModel& document,
                                    Answer<QString> done) = 0;
    // Pays by the request's type (1 new card, 2 new bank account, 3 stored
    // method); true when the service accepted it. The request is not kept.
    // Each call is one attempt with its own idempotency key.
    virtual void makePayment(const InvoicePaymentModel& request, Answer<bool> done) = 0;
    // Whether a payment of the invoice was accepted, or sent without a known
    // outcome (a time-out, a cut connection), and no invoice list answered
    // by the service has shown the invoice since: until then it must not be
    // paid again from this client.
    virtual bool paymentPending(const QString& invoiceId) const
    {
        Q_UNUSED(invoiceId);
        return false;
    }
    // Stores a new card; true when the service stored it. Not kept either.
    virtual void registerNewCreditCard(const InvoicePaymentModel& request, Answer<bool> done) = 0;

    // Forgets everything held for the signed-in account: invoices, payments,
    // their pages, the methods and the balance. Answers that arrive
    // afterwards for requests made before change nothing held. Called at
    // sign-out and at a domain change.
    virtual void cleanCache() = 0;
};
