#include "data/api/api_reply.h"

#include "data/converters/json_fields.h"
#include "domain/exceptions/server_exception.h"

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
