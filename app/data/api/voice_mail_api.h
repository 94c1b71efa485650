#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/document_model.h"
#include "domain/models/voice_mail_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The REST client of voicemail messages and their audio, on the main API.
// Answers as CallApi's operations do.
class VoiceMailApi {
public:
    template <class T>
    using Answer = std::function<void(T)>;
    using OnFailure = std::function<void(const AppError&)>;

    virtual ~VoiceMailApi() = default;

    // Page `page` of the domain's voicemails matching `text`; an item
    // without "createdEpoch" or "callerIdNumber" is an empty entry.
    virtual void getVoiceMails(const QString& domainUuid, int page, int pageSize, const QString& text,
                               Answer<QList<std::optional<VoiceMailModel>>> answer, OnFailure failed) = 0;
    // As CallApi::getCallAudio, for a voicemail message.
    virtual void getVoiceMailAudio(const QString& messageId, const DocumentModel& document, Answer<QString> answer,
                                   OnFailure failed, const QString& folderPath = QString()) = 0;
};
