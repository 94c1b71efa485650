/*
 * Carries out the fax operations as HTTP requests and reports each outcome through a pair of
 * callbacks. Each method builds a route, sends it through a helper with token recovery, and lets a
 * status check or converter turn the reply into a value or an error. Lists and documents use the
 * shared ApiReply helpers, while edits and resends pass BaseApi a lambda that performs the
 * request. New faxes take a separate upload path with its own mapping of errors to
 * ServerException.
 */
#include "data/api/fax_api_impl.h"

#include "data/api/base_api.h"
#include "data/api/api_reply.h"
#include "data/converters/fax_converter.h"
#include "data/converters/json_fields.h"
#include "data/network/network_handler.h"
#include "data/network/upload_status_exception.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "domain/models/document_model.h"

#include <QJsonDocument>

namespace {

// The error answer of an upload as the raw text it came as.
QByteArray uploadBodyText(const QJsonValue& body)
{
    // The body arrives already parsed, so it is written out again as compact JSON because
    // ServerException::fromString takes bytes.
    if (body.isObject()) return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray()) return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    // A body that is neither an object nor an array, such as null or a bare string, becomes empty
    // bytes.
    return {};
}

// One upload; a 401 goes through the token recovery and, when that renewed
// the token, the fax is sent once more.
void uploadFax(std::shared_ptr<NetworkHandler> network, std::shared_ptr<BaseApi> baseApi, const NewFaxModel& newFax,
               FaxApi::Answer<bool> answer, FaxApi::OnFailure failed)
{
    // The fields and file list are taken out before sending, because the lambda may run a second
    // time after a token renewal, when the caller's newFax reference may no longer be valid.
    const auto fields = FaxConverter::newFaxToJson(newFax);
    const QStringList files = newFax.files;
    // Four callbacks drive the upload: the sender, the handler of a success status, the error
    // mapping, and a last one without arguments that ends the upload with a plain false instead of
    // an error.
    baseApi->uploadWithRecovery(
        [network, fields, files](NetworkHandler::OnUpload onUpload, NetworkHandler::OnFailure onFailure) {
            network->postFile(fields, files, std::move(onUpload), std::move(onFailure));
        },
        [answer](int status, const QJsonValue&) { answer(status == 201); },
        [failed](const AppError& error) {
            // The order of these tests decides what the caller sees: a rejected upload keeps its
            // status and body, a text error passes unchanged, a socket error gets no code, and
            // whatever is left becomes a 500.
            if (const auto* rejected = error.as<UploadStatusException>()) {
                failed(AppError::of(ServerException::fromString(rejected->status(), uploadBodyText(rejected->body()))));
                return;
            }
            // A refusal of the transport (a redirect to another origin, an
            // answer too large) says why itself.
            if (error.isText()) {
                failed(error);
                return;
            }
            if (error.as<SocketException>()) {
                // No answer arrived, so there is no status to report; std::nullopt keeps this case
                // apart from the 500 used for other errors.
                failed(AppError::of(ServerException::fromString(std::nullopt, QByteArray())));
                return;
            }
            // The original error is dropped here, so the caller cannot tell these remaining kinds
            // apart.
            failed(AppError::of(ServerException::fromString(500, QByteArray())));
        },
        [answer] { answer(false); });
}

} // namespace

FaxApiImpl::FaxApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi)
    : network_(std::move(networkHandler)), baseApi_(std::move(baseApi))
{
}

// The page size argument is ignored: asking for page 2 with a size of 50 still sends page=2 and
// limit=15. Callers that work out whether more pages exist must count in steps of kPageSize.
void FaxApiImpl::getFaxList(bool outbox, const QString& domainUuid, int page, int /*pageSize*/, const QString& terms,
                            Answer<QList<FaxModel>> answer, OnFailure failed)
{
    // The mode is part of the path, not the query: "tx" selects the outbox and "rx" the received
    // faxes.
    ApiRoute route(QStringLiteral("/api/faxes/domain/{domainUuid}/mode/{mode}"),
                   {domainUuid, outbox ? QStringLiteral("tx") : QStringLiteral("rx")});
    route.query(QStringLiteral("page"), QString::number(page))
        .query(QStringLiteral("limit"), QString::number(kPageSize))
        .query(QStringLiteral("terms"), terms);
    ApiReply::getItems(*baseApi_, network_, route, route.pattern(), QStringLiteral("a fax"), FaxConverter::faxFromJson,
                       std::move(answer), std::move(failed));
}

void FaxApiImpl::getFaxConfigurations(const QString& domainUuid, Answer<QList<FaxConfiguration>> answer,
                                      OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/faxes/config/domain/{domainUuid}"), {domainUuid});
    ApiReply::getItems(*baseApi_, network_, route, QStringLiteral("/api/faxes/config/domain/"),
                       QStringLiteral("a fax line"), FaxConverter::faxConfigurationFromJson, std::move(answer),
                       std::move(failed));
}

void FaxApiImpl::getFaxDocument(const QString& faxFileUuid, const DocumentModel& document, Answer<QString> answer,
                                OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/faxes/content/{faxFileUuid}"), {faxFileUuid});
    ApiReply::getDocument(*baseApi_, network_, route, document, std::move(answer), std::move(failed));
}

// Only the edit form of the configuration is sent, and its faxUuid goes into the path. A 200
// answers true; other statuses go to the failure callback, so this method does not itself answer
// false.
void FaxApiImpl::updateFaxConfiguration(const FaxConfiguration& configuration, Answer<bool> answer,
                                        OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/faxes/config/{faxUuid}"), {configuration.faxUuid});
    const QString body = JsonFields::toText(FaxConverter::faxConfigurationToJsonForEdit(configuration));
    RequestOptions options;
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    // The lambda holds its own shared pointer rather than this object, so the handler stays alive
    // for a repeated send after the token is renewed.
    auto network = network_;
    baseApi_->sendWithRecovery(
        [network, route, body, options](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->putWithEncode(route, body, std::move(onResponse), std::move(onFailure), options);
        },
        ApiReply::expect(200, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}

void FaxApiImpl::sendNewFax(const NewFaxModel& newFax, Answer<bool> answer, OnFailure failed)
{
    uploadFax(network_, baseApi_, newFax, std::move(answer), std::move(failed));
}

// Sends only the stored file's id and the new destination, so no document is uploaded again.
// Success here is 201, unlike the 200 of a configuration edit.
void FaxApiImpl::resendFax(const QString& faxFileUuid, const QString& destination, Answer<bool> answer,
                           OnFailure failed)
{
    const ApiRoute route("/api/faxes/resend");
    const QString body = JsonFields::toText(QJsonObject{{QStringLiteral("faxFileUuid"), faxFileUuid},
                                                        {QStringLiteral("faxDestination"), destination}});
    RequestOptions options;
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    auto network = network_;
    baseApi_->sendWithRecovery(
        [network, route, body, options](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->postWithEncode(route, body, std::move(onResponse), std::move(onFailure), options);
        },
        ApiReply::expect(201, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}
