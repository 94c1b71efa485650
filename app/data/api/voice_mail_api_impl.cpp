#include "data/api/voice_mail_api_impl.h"

#include "data/api/api_reply.h"
#include "data/api/base_api.h"
#include "data/converters/json_fields.h"
#include "data/converters/voice_mail_converter.h"
#include "data/network/network_handler.h"

namespace {

bool absent(const QJsonObject& item, const QString& key)
{
    const QJsonValue v = item.value(key);
    return v.isUndefined() || v.isNull();
}

} // namespace

VoiceMailApiImpl::VoiceMailApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi)
    : network_(std::move(networkHandler)), baseApi_(std::move(baseApi))
{
}

void VoiceMailApiImpl::getVoiceMails(const QString& domainUuid, int page, int pageSize, const QString& text,
                                     Answer<QList<std::optional<VoiceMailModel>>> answer, OnFailure failed)
{
    ApiRoute route(QStringLiteral("/api/voicemails/domain/{domainUuid}"), {domainUuid});
    route.query(QStringLiteral("page"), QString::number(page))
        .query(QStringLiteral("limit"), QString::number(pageSize))
        .query(QStringLiteral("terms"), text);
    ApiReply::getWithRecovery(
        *baseApi_, network_, route,
        ApiReply::expect(200, route.pattern(),
                         [answer](const HttpResponse& response) {
                             answer(ApiReply::objects(
                                 ApiReply::items(response.body), QStringLiteral("a voicemail"),
                                 [](const QJsonObject& item) -> std::optional<VoiceMailModel> {
                                     if (absent(item, QStringLiteral("createdEpoch")) ||
                                         absent(item, QStringLiteral("callerIdNumber")))
                                         return std::nullopt;
                                     return VoiceMailConverter::voiceMailFromJson(item);
                                 }));
                         },
                         failed),
        failed);
}

void VoiceMailApiImpl::getVoiceMailAudio(const QString& messageId, const DocumentModel& document,
                                         Answer<QString> answer, OnFailure failed, const QString& folderPath)
{
    const ApiRoute route(QStringLiteral("/api/voicemails/stream/{messageId}"), {messageId});
    ApiReply::getAudio(*baseApi_, network_, route, document, folderPath, std::move(answer), std::move(failed));
}
