#include "data/api/billing_api_impl.h"

#include "data/api/base_api.h"
#include "data/api/api_reply.h"
#include "data/converters/billing_converter.h"
#include "data/converters/json_fields.h"
#include "data/network/network_handler.h"
#include "domain/models/invoice_payment_model.h"
#include "domain/models/document_model.h"

#include <optional>

namespace {

using Network = std::shared_ptr<NetworkHandler>;
using Recovery = std::shared_ptr<BaseApi>;

ApiRoute pageRoute(const QString& pattern, const QString& domainUuid, int page)
{
    ApiRoute route(pattern, {domainUuid});
    route.query(QStringLiteral("page"), QString::number(page))
        .query(QStringLiteral("limit"), QString::number(BillingApi::kPageSize));
    return route;
}

ApiRoute idRoute(const char* path, const QString& id)
{
    ApiRoute route(path);
    route.query(QStringLiteral("id"), id);
    return route;
}

// The id under "recurrentMethod" of the customer; none when it is null or on
// any failure.
void recurrentPaymentId(const Network& network, const Recovery& baseApi,
                        std::function<void(std::optional<QString>)> done)
{
    ApiReply::getWithRecovery(
        *baseApi, network, ApiRoute("/api/customers"),
        [done](const HttpResponse& response) {
            std::optional<QString> id;
            if (response.statusCode == 200) {
                try {
                    const QJsonValue method = ApiReply::decodeObject(response.body).value(QStringLiteral("recurrentMethod"));
                    if (method.isObject()) {
                        const QJsonValue value = method.toObject().value(QStringLiteral("id"));
                        if (value.isString() || value.isDouble()) id = JsonFields::textForm(value);
                    }
                } catch (...) {
                    id.reset();
                }
            }
            done(id);
        },
        [done](const AppError&) { done(std::nullopt); });
}

// A request body with payment data, overwritten when its last holder lets go.
struct SecretBody {
    explicit SecretBody(QString text) : text(std::move(text)) {}
    ~SecretBody() { InvoicePaymentModel::wipeText(text); }
    SecretBody(const SecretBody&) = delete;
    SecretBody& operator=(const SecretBody&) = delete;
    QString text;
};

} // namespace

BillingApiImpl::BillingApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi)
    : network_(std::move(networkHandler)), baseApi_(std::move(baseApi))
{
}

void BillingApiImpl::getInvoices(const QString& domainUuid, int /*pageSize*/, int page,
                                 Answer<QList<InvoiceModel>> answer, OnFailure failed)
{
    const ApiRoute route = pageRoute(QStringLiteral("/api/billing/invoices/domain/{domainUuid}"), domainUuid, page);
    ApiReply::getItems(*baseApi_, network_, route, QStringLiteral("/api/billing/invoices/domain/"),
                       QStringLiteral("an invoice"), BillingConverter::invoiceModelFromJson, std::move(answer),
                       std::move(failed));
}

void BillingApiImpl::getPaymentsMade(const QString& domainUuid, int /*pageSize*/, int page,
                                     Answer<QList<PaymentMadeModel>> answer, OnFailure failed)
{
    const ApiRoute route =
        pageRoute(QStringLiteral("/api/billing/transactions/domain/{domainUuid}"), domainUuid, page);
    ApiReply::getItems(*baseApi_, network_, route, QStringLiteral("/api/billing/transactions/domain/"),
                       QStringLiteral("a payment"), BillingConverter::paymentMadeFromJson, std::move(answer),
                       std::move(failed));
}

void BillingApiImpl::getPaymentsMethod(Answer<QList<PaymentMethodModel>> answer, OnFailure failed)
{
    const ApiRoute route("/api/billing/invoices/get/actives/payment/methods");
    auto network = network_;
    auto baseApi = baseApi_;
    ApiReply::getWithRecovery(
        *baseApi_, network_, route,
        ApiReply::expect(200, route.pattern(),
                             [network, baseApi, answer, failed](const HttpResponse& response) {
                                 const QJsonArray items = ApiReply::decodeArray(response.body);
                                 recurrentPaymentId(network, baseApi,
                                                    [items, answer, failed](std::optional<QString> recurrentId) {
                                                        QList<PaymentMethodModel> methods;
                                                        try {
                                                            methods = ApiReply::objects(
                                                                items, QStringLiteral("a payment method"),
                                                                [&recurrentId](const QJsonObject& json) {
                                                                    return BillingConverter::paymentMethodModelFromJson(
                                                                        json, recurrentId);
                                                                });
                                                        } catch (...) {
                                                            failed(AppError::current());
                                                            return;
                                                        }
                                                        answer(methods);
                                                    });
                             },
                             failed),
        failed);
}

void BillingApiImpl::stopRecurrent(const QString& methodId, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route = idRoute("/api/billing/payment/method/stop/recurrent", methodId);
    ApiReply::getWithRecovery(*baseApi_, network_, route,
                              ApiReply::expect(200, route.pattern(), [answer](const HttpResponse&) { answer(true); },
                                               failed),
                              failed);
}

void BillingApiImpl::doRecurrent(const QString& methodId, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route = idRoute("/api/billing/payment/method/dorecurrent", methodId);
    ApiReply::getWithRecovery(*baseApi_, network_, route,
                              ApiReply::expect(200, route.pattern(), [answer](const HttpResponse&) { answer(true); },
                                               failed),
                              failed);
}

void BillingApiImpl::disablePaymentMethod(const QString& methodId, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route = idRoute("/api/billing/payment/method/disable", methodId);
    ApiReply::getWithRecovery(*baseApi_, network_, route,
                              ApiReply::expect(200, route.pattern(), [answer](const HttpResponse&) { answer(true); },
                                               failed),
                              failed);
}

namespace {

// POST of a body with payment data: not logged, and overwritten when the
// call has answered (the repeat after a token refresh still has it until then).
void postPayment(const Network& network, const Recovery& baseApi, const char* path, QString body,
                 BillingApi::Answer<bool> answer, BillingApi::OnFailure failed)
{
    const ApiRoute route(path);
    auto secret = std::make_shared<SecretBody>(std::move(body));
    auto done = [secret, answer](bool value) {
        InvoicePaymentModel::wipeText(secret->text);
        answer(value);
    };
    auto fail = [secret, failed](const AppError& error) {
        InvoicePaymentModel::wipeText(secret->text);
        failed(error);
    };
    RequestOptions options;
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    options.logged = false;
    std::weak_ptr<SecretBody> weak = secret;
    baseApi->sendWithRecovery(
        [network, route, weak, options](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            const std::shared_ptr<SecretBody> held = weak.lock();
            network->postWithEncode(route, held ? held->text : QString(), std::move(onResponse),
                                    std::move(onFailure), options);
        },
        ApiReply::expect(201, route.pattern(), [done](const HttpResponse&) { done(true); }, fail,
                             400),
        fail);
}

} // namespace

void BillingApiImpl::getInvoiceDocument(const QString& invoiceId, const DocumentModel& document,
                                        Answer<QString> answer, OnFailure failed)
{
    ApiReply::getDocument(*baseApi_, network_, idRoute("/api/billing/invoice/as_pdf", invoiceId), document,
                          std::move(answer), std::move(failed));
}

void BillingApiImpl::getPaymentDocument(const QString& transactionId, const DocumentModel& document,
                                        Answer<QString> answer, OnFailure failed)
{
    ApiReply::getDocument(*baseApi_, network_, idRoute("/api/billing/transaction/as_pdf", transactionId), document,
                          std::move(answer), std::move(failed));
}

void BillingApiImpl::makePayment(QString body, Answer<bool> answer, OnFailure failed)
{
    postPayment(network_, baseApi_, "/api/billing/pay/invoice", std::move(body), std::move(answer),
                std::move(failed));
}

void BillingApiImpl::registerNewPaymentMethod(QString body, Answer<bool> answer, OnFailure failed)
{
    postPayment(network_, baseApi_, "/api/billing/add/new/payment", std::move(body), std::move(answer),
                std::move(failed));
}
