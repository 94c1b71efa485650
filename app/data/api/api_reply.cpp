#include "data/api/api_reply.h"

#include "data/api/audio_stream_reply.h"
#include "data/api/base_api.h"
#include "data/converters/json_fields.h"
#include "domain/exceptions/server_exception.h"
#include "utils/document_util.h"

NetworkHandler::OnResponse ApiReply::expect(int successStatus, const QString& path, Handle handle, OnFailure failed,
                                            std::optional<int> validationStatus)
{
    return [successStatus, path, handle = std::move(handle), failed = std::move(failed),
            validationStatus](const HttpResponse& response) {
        try {
            if (response.statusCode == successStatus) {
                handle(response);
                return;
            }
            const QJsonObject body = decodeObject(response.body);
            if (validationStatus && response.statusCode == *validationStatus)
                throw ServerException::validationError(response.statusCode, body);
            throw ServerException::fromJson(response.statusCode, body, path);
        } catch (...) {
            failed(AppError::current());
        }
    };
}

QJsonObject ApiReply::decodeObject(const QString& body)
{
    return JsonFields::parseObject(body, QStringLiteral("the answer"));
}

QJsonArray ApiReply::decodeArray(const QString& body)
{
    return JsonFields::parseArray(body, QStringLiteral("the answer"));
}

QJsonArray ApiReply::items(const QString& body)
{
    return JsonFields::requiredList(decodeObject(body), QStringLiteral("items"));
}

void ApiReply::getWithRecovery(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                               NetworkHandler::OnResponse onResponse, OnFailure failed, RequestOptions options)
{
    baseApi.sendWithRecovery(
        [network = std::move(network), route, options = std::move(options)](BaseApi::OnResponse response,
                                                                            BaseApi::OnFailure failure) {
            network->get(route, std::move(response), std::move(failure), options);
        },
        std::move(onResponse), std::move(failed));
}

void ApiReply::getDocument(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                           const DocumentModel& document, std::function<void(QString)> answer, OnFailure failed)
{
    getSaved(baseApi, std::move(network), route,
             [document](const QByteArray& bytes) {
                 return DocumentUtil::saveDocument(DocumentUtil::getDocumentDownloadPath(document), bytes);
             },
             std::move(answer), std::move(failed));
}

void ApiReply::getAudio(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                        const DocumentModel& document, const QString& folder, std::function<void(QString)> answer,
                        OnFailure failed)
{
    getSaved(baseApi, std::move(network), route,
             [document, folder](const QByteArray& bytes) { return AudioStreamReply::save(bytes, document, folder); },
             std::move(answer), std::move(failed));
}

void ApiReply::getSaved(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                        std::function<QString(const QByteArray&)> save, std::function<void(QString)> answer,
                        OnFailure failed)
{
    // Held to the size of a download; a download cut short is never saved.
    RequestOptions options;
    options.document = true;
    getWithRecovery(baseApi, std::move(network), route,
                    expect(
                        200, route.pattern(),
                        [save = std::move(save), answer = std::move(answer)](const HttpResponse& response) {
                            answer(save(response.rawBody));
                        },
                        failed),
                    failed, std::move(options));
}
