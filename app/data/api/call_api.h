#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/call.h"
#include "domain/models/call_report_extension_model.h"
#include "domain/models/destination.h"
#include "domain/models/document_model.h"
#include "domain/models/extension.h"
#include "domain/models/report_total_model.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <QString>

#include <functional>
#include <optional>

// The REST client of the call side: call history (on the calls gateway),
// recordings, reports, call blocks, the domain's extensions and business
// numbers (the favourite texting number on the conversations gateway), call
// forwarding, cellular-call requests, verification of the user's mobile
// number and the access number for cellular calls. Bearer token and token
// refresh as every client; each operation answers once: its value, or the
// error (a ServerException for an unexpected status, a TypeError for a
// malformed answer, a SocketException when the service cannot be reached).
class CallApi {
public:
    template <class T>
    using Answer = std::function<void(T)>;
    using OnFailure = std::function<void(const AppError&)>;

    static constexpr int kPageSize = 30;

    virtual ~CallApi() = default;

    // Page `page` of the domain's calls matching `text`; an item without
    // "startStamp" or "callerIdNumber" is an empty entry in its place.
    virtual void getCalls(const QString& domainUuid, int page, int pageSize, const QString& text,
                          Answer<QList<std::optional<Call>>> answer, OnFailure failed) = 0;
    // Downloads a call's recording into a file named after `document`:
    // inside `folderPath` when given, else in the client's audio cache
    // folder. Never replaces a file (the next free name is taken). The path
    // written.
    virtual void getCallAudio(const QString& callId, const DocumentModel& document, Answer<QString> answer,
                              OnFailure failed, const QString& folderPath = QString()) = 0;
    virtual void getReportCallExtension(const QDateTime& from, const QDateTime& to,
                                        Answer<QList<CallReportExtensionModel>> answer, OnFailure failed) = 0;
    virtual void getReportTotal(const QDateTime& from, const QDateTime& to, Answer<ReportTotalModel> answer,
                                OnFailure failed) = 0;
    virtual void blockNumber(const QString& number, const QString& description, Answer<bool> answer,
                             OnFailure failed) = 0;
    virtual void unblockNumber(const QString& callBlockUuid, Answer<bool> answer, OnFailure failed) = 0;
    virtual void getExtensionsByDomain(const QString& domainUuid, Answer<QList<Extension>> answer,
                                       OnFailure failed) = 0;
    // The domain's business voice numbers (type "1", at most 100).
    virtual void getDestinations(const QString& domainUuid, const QString& type, Answer<QList<Destination>> answer,
                                 OnFailure failed) = 0;
    // None when the service answers null.
    virtual void getFavoriteDestination(const QString& domainUuid, Answer<std::optional<Destination>> answer,
                                        OnFailure failed) = 0;
    virtual void getDestinationsByUserId(const QString& userId, Answer<QList<Destination>> answer,
                                         OnFailure failed) = 0;
    virtual void updateDestination(const Destination& destination, Answer<bool> answer, OnFailure failed) = 0;
    virtual void disaCall(const QString& ownMobileNumber, const QString& numberToCall, const QString& businessNumber,
                          Answer<bool> answer, OnFailure failed) = 0;
    // {"result": true, "verification": false} when a code was sent (200);
    // {"result": true, "verification": true} when the number is verified
    // already (208).
    virtual void sendNumberVerification(const QString& number, Answer<QVariantMap> answer,
                                        OnFailure failed) = 0;
    virtual void verifyPhoneNumber(const QString& number, const QString& code, Answer<bool> answer,
                                   OnFailure failed) = 0;
    // The text under "value"; none when it is absent or null.
    virtual void getQuorvixCallerNumber(Answer<std::optional<QString>> answer, OnFailure failed) = 0;
};
