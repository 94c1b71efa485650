/*
 * Fetches the minimum version parameter with a recovered GET and reads the text under "value" from
 * a 200 answer. Other statuses become exceptions, caught in the same callback and passed to
 * `failed`.
 */
#include "data/api/settings_api_impl.h"

#include "data/api/api_reply.h"
#include "data/api/base_api.h"
#include "data/converters/json_fields.h"
#include "data/network/network_handler.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/type_error.h"

#include <QJsonDocument>

SettingsApiImpl::SettingsApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi)
    : network_(std::move(networkHandler)), baseApi_(std::move(baseApi))
{
}

void SettingsApiImpl::getMinAppVersion(std::function<void(QString)> answer, OnFailure failed)
{
    const ApiRoute route("/api/parameter/app_min_version");
    ApiReply::getWithRecovery(
        *baseApi_, network_, route,
        [route, answer, failed](const HttpResponse& response) {
            try {
                if (response.statusCode == 200) {
                    const QJsonObject body = JsonFields::parseObject(response.body, QStringLiteral("the answer"));
                    answer(JsonFields::requiredText(body, QStringLiteral("value")));
                    return;
                }
                // An error body may be a list as well as an object, hence the direct parse here
                // instead of parseObject. A 502 carrying an HTML page therefore fails with the
                // TypeError, and its status is not reported.
                QJsonParseError error{};
                const QJsonDocument doc = QJsonDocument::fromJson(response.body.toUtf8(), &error);
                if (error.error != QJsonParseError::NoError) throw TypeError(QStringLiteral("the answer is not JSON"));
                const QJsonValue body = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
                throw ServerException::fromJson(response.statusCode, body, route.pattern());
            } catch (...) {
                failed(AppError::current());
            }
        },
        failed);
}
