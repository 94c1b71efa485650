#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/document_model.h"
#include "domain/models/invoice_model.h"
#include "domain/models/payment_made_model.h"
#include "domain/models/payment_method_model.h"

#include <QList>
#include <QString>

#include <functional>

// The REST client of the company's billing, on the main API base. Every
// operation answers once, with its value or with the error: a
// ServerException for an unexpected status, a TypeError for a malformed
// answer, a SocketException when the service cannot be reached.
class BillingApi {
public:
    template <class T>
    using Answer = std::function<void(T)>;
    using OnFailure = std::function<void(const AppError&)>;

    static constexpr int kPageSize = 10;

    virtual ~BillingApi() = default;

    // One page (from 1) of the domain's invoices / payments; always 10 a page.
    virtual void getInvoices(const QString& domainUuid, int pageSize, int page, Answer<QList<InvoiceModel>> answer,
                             OnFailure failed) = 0;
    virtual void getPaymentsMade(const QString& domainUuid, int pageSize, int page,
                                 Answer<QList<PaymentMadeModel>> answer, OnFailure failed) = 0;
    // The active methods, the one paying the recurring billing marked (none
    // marked when that lookup fails).
    virtual void getPaymentsMethod(Answer<QList<PaymentMethodModel>> answer, OnFailure failed) = 0;
    virtual void stopRecurrent(const QString& methodId, Answer<bool> answer, OnFailure failed) = 0;
    virtual void doRecurrent(const QString& methodId, Answer<bool> answer, OnFailure failed) = 0;
    virtual void disablePaymentMethod(const QString& methodId, Answer<bool> answer, OnFailure failed) = 0;
    // Save the PDF under the download folder; answer its path.
    virtual void getInvoiceDocument(const QString& invoiceId, const DocumentModel& document, Answer<QString> answer,
                                    OnFailure failed) = 0;
    virtual void getPaymentDocument(const QString& transactionId, const DocumentModel& document,
                                    Answer<QString> answer, OnFailure failed) = 0;
    // `body` carries payment data: it is never logged, and it is overwritten
    // once the call has answered. A 400 fails with the validation text.
    virtual void makePayment(QString body, Answer<bool> answer, OnFailure failed) = 0;
    virtual void registerNewPaymentMethod(QString body, Answer<bool> answer, OnFailure failed) = 0;
};
