#pragma once

#include "data/api/call_api.h"
#include "data/network/network_handler.h"

#include <memory>
#include <optional>

class BaseApi;
class ApiRoute;
class LocalClock;

class CallApiImpl : public CallApi {
public:
    // `callsBaseUrl` serves the call history, `conversationsBaseUrl` the
    // favourite texting number; everything else goes to the main API.
    CallApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi,
                QString callsBaseUrl, QString conversationsBaseUrl);

    void getCalls(const QString& domainUuid, int page, int pageSize, const QString& text,
                  Answer<QList<std::optional<Call>>> answer, OnFailure failed) override;
    void getCallAudio(const QString& callId, const DocumentModel& document, Answer<QString> answer, OnFailure failed,
                      const QString& folderPath = QString()) override;
    void getReportCallExtension(const QDateTime& from, const QDateTime& to,
                                Answer<QList<CallReportExtensionModel>> answer, OnFailure failed) override;
    void getReportTotal(const QDateTime& from, const QDateTime& to, Answer<ReportTotalModel> answer,
                        OnFailure failed) override;
    void blockNumber(const QString& number, const QString& description, Answer<bool> answer,
                     OnFailure failed) override;
    void unblockNumber(const QString& callBlockUuid, Answer<bool> answer, OnFailure failed) override;
    void getExtensionsByDomain(const QString& domainUuid, Answer<QList<Extension>> answer, OnFailure failed) override;
    void getDestinations(const QString& domainUuid, const QString& type, Answer<QList<Destination>> answer,
                         OnFailure failed) override;
    void getFavoriteDestination(const QString& domainUuid, Answer<std::optional<Destination>> answer,
                                OnFailure failed) override;
    void getDestinationsByUserId(const QString& userId, Answer<QList<Destination>> answer, OnFailure failed) override;
    void updateDestination(const Destination& destination, Answer<bool> answer, OnFailure failed) override;
    void disaCall(const QString& ownMobileNumber, const QString& numberToCall, const QString& businessNumber,
                  Answer<bool> answer, OnFailure failed) override;
    void sendNumberVerification(const QString& number, Answer<QVariantMap> answer, OnFailure failed) override;
    void verifyPhoneNumber(const QString& number, const QString& code, Answer<bool> answer, OnFailure failed) override;
    void getQuorvixCallerNumber(Answer<std::optional<QString>> answer, OnFailure failed) override;

    // The calls of a call-history answer; an item without "startStamp" or
    // "callerIdNumber" is an empty entry. Throws TypeError for a malformed
    // answer. Read by CallPageReader, or through QJsonDocument for what
    // that reader leaves.
    static QList<std::optional<Call>> readCallPage(const QString& body);
    // The same, always through QJsonDocument.
    static QList<std::optional<Call>> readCallPageThroughDocument(const QString& body);
    // "2024-3-5": the report period's days as the extension report takes them.
    static QString reportDay(const QDateTime& date);

private:
    enum class Method { Get, Post, Put, Delete };
    static QList<std::optional<Call>> readCallPageThroughDocument(const QString& body, const LocalClock& clock);
    // Sends one request with the 401 recovery; `body` (JSON text) for POST
    // and PUT. Every request but a GET carries the JSON content type.
    void send(Method method, const ApiRoute& route, const std::optional<QString>& body, const QString& baseUrl,
              NetworkHandler::OnResponse onResponse, OnFailure failed);

    std::shared_ptr<NetworkHandler> network_;
    std::shared_ptr<BaseApi> baseApi_;
    QString callsBaseUrl_;
    QString conversationsBaseUrl_;
};
