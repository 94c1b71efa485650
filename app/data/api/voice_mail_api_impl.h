#pragma once

#include "data/api/voice_mail_api.h"

#include <memory>

class BaseApi;
class NetworkHandler;

class VoiceMailApiImpl : public VoiceMailApi {
public:
    VoiceMailApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi);

    void getVoiceMails(const QString& domainUuid, int page, int pageSize, const QString& text,
                       Answer<QList<std::optional<VoiceMailModel>>> answer, OnFailure failed) override;
    void getVoiceMailAudio(const QString& messageId, const DocumentModel& document, Answer<QString> answer,
                           OnFailure failed, const QString& folderPath = QString()) override;

private:
    std::shared_ptr<NetworkHandler> network_;
    std::shared_ptr<BaseApi> baseApi_;
};
