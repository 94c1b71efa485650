#pragma once

#include "data/api/billing_api.h"

#include <memory>

class BaseApi;
class NetworkHandler;

class BillingApiImpl : public BillingApi {
public:
    BillingApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi);

    void getInvoices(const QString& domainUuid, int pageSize, int page, Answer<QList<InvoiceModel>> answer,
                     OnFailure failed) override;
    void getPaymentsMade(const QString& domainUuid, int pageSize, int page, Answer<QList<PaymentMadeModel>> answer,
                         OnFailure failed) override;
    void getPaymentsMethod(Answer<QList<PaymentMethodModel>> answer, OnFailure failed) override;
    void stopRecurrent(const QString& methodId, Answer<bool> answer, OnFailure failed) override;
    void doRecurrent(const QString& methodId, Answer<bool> answer, OnFailure failed) override;
    void disablePaymentMethod(const QString& methodId, Answer<bool> answer, OnFailure failed) override;
    void getInvoiceDocument(const QString& invoiceId, const DocumentModel& document, Answer<QString> answer,
                            OnFailure failed) override;
    void getPaymentDocument(const QString& transactionId, const DocumentModel& document, Answer<QString> answer,
                            OnFailure failed) override;
    void makePayment(QString body, Answer<bool> answer, OnFailure failed) override;
    void registerNewPaymentMethod(QString body, Answer<bool> answer, OnFailure failed) override;

private:
    std::shared_ptr<NetworkHandler> network_;
    std::shared_ptr<BaseApi> baseApi_;
};
