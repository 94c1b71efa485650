/*
 * Wraps a handler in a callback that sorts an answer by status and turns every exception raised on
 * the way into one `failed` call. The body helpers throw on a malformed body, so they belong
 * inside such a handler.
 */
#include "data/api/response_rule.h"

#include "data/converters/json_fields.h"
#include "domain/exceptions/server_exception.h"

ResponseRule::OnResponse ResponseRule::expect(int successStatus, const QString& errorPath, Handle handle,
                                              OnFailure failed, bool validationOn400)
{
    return [successStatus, errorPath, validationOn400, handle = std::move(handle),
            failed = std::move(failed)](const HttpResponse& response) {
        try {
            if (response.statusCode == successStatus) {
                handle(response);
                return;
            }
            if (validationOn400 && response.statusCode == 400)
                throw ServerException::validationError(response.statusCode, object(response));
            // The body is parsed before the exception is built, so a 500 whose body is not a JSON
            // object reports the parse error, not a ServerException.
            throw ServerException::fromJson(response.statusCode, object(response), errorPath);
        } catch (...) {
            failed(AppError::current());
        }
    };
}

QJsonObject ResponseRule::object(const HttpResponse& response)
{
    return JsonFields::parseObject(response.body, QStringLiteral("the answer"));
}

QJsonArray ResponseRule::list(const HttpResponse& response)
{
    return JsonFields::parseArray(response.body, QStringLiteral("the answer"));
}

QJsonArray ResponseRule::items(const HttpResponse& response)
{
    return JsonFields::requiredList(object(response), QStringLiteral("items"));
}
