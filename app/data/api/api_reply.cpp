/*
 * Wraps REST answers in one success-or-failure rule and adds token recovery and file saving on
 * top. expect() builds the response callback, getWithRecovery() sends the request through BaseApi,
 * and the document and audio calls both end in getSaved(), which joins the two. A request
 * therefore has two ways to fail, in transport or in reading its answer, and the same failure
 * callback serves both.
 */
#include "data/api/api_reply.h"

#include "data/api/audio_stream_reply.h"
#include "data/api/base_api.h"
#include "data/converters/json_fields.h"
#include "domain/exceptions/server_exception.h"
#include "utils/document_util.h"

#include <QFileInfo>
#include <QTimer>

NetworkHandler::OnResponse ApiReply::expect(int successStatus, const QString& path, Handle handle, OnFailure failed,
                                            std::optional<int> validationStatus)
{
    return [successStatus, path, handle = std::move(handle), failed = std::move(failed),
            validationStatus](const HttpResponse& response) {
        // The try also covers `handle`, so whatever a client throws while reading a good answer
        // reaches `failed` instead of escaping into the network code.
        try {
            if (response.statusCode == successStatus) {
                handle(response);
                return;
            }
            // Decoded before the status is looked at further: an error answer that is not a JSON
            // object fails with the decoding error, not a ServerException.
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
    // The request may run twice, so the lambda owns copies of the route and options and passes
    // `options` on without moving it.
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
             [document] { return SaveTarget{DocumentUtil::getDocumentDownloadPath(document), false}; },
             std::move(answer), std::move(failed));
}

void ApiReply::getAudio(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                        const DocumentModel& document, const QString& folder, std::function<void(QString)> answer,
                        OnFailure failed)
{
    getSaved(baseApi, std::move(network), route,
             [document, folder] {
                 // Only a folder the user named makes the file the user's; the cache file stays
                 // the client's.
                 return SaveTarget{AudioStreamReply::targetOf(document, folder), !folder.isEmpty()};
             },
             std::move(answer), std::move(failed));
}

void ApiReply::getSaved(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                        std::function<SaveTarget()> target, std::function<void(QString)> answer, OnFailure failed)
{
    SaveTarget to;
    try {
        to = target();
    } catch (...) {
        const AppError error = AppError::current();
        // Reported from the event loop, so this failure, like one from the network, comes after
        // the call has returned. `failed` and the error are copied because both must outlive this
        // frame.
        QTimer::singleShot(0, [failed, error] {
            if (failed) failed(error);
        });
        return;
    }
    // Held to the size of a download, written to disk as it arrives; a
    // download cut short is never saved.
    RequestOptions options;
    options.document = true;
    // For a target of /a/b/x.wav the part file goes to /a/b, which spares the final step a move
    // between folders.
    options.partFolder = QFileInfo(to.path).absolutePath();
    options.partForUser = to.forUser;
    getWithRecovery(baseApi, std::move(network), route,
                    expect(
                        200, route.pattern(),
                        [path = to.path, answer = std::move(answer)](const HttpResponse& response) {
                            // The name is settled only here, so `answer` must use the returned
                            // path and not the one planned above. If placing the file throws,
                            // expect() turns that into `failed`.
                            answer(DocumentUtil::placePart(response.partPath, path));
                        },
                        failed),
                    failed, std::move(options));
}
