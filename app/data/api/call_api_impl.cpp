#include "data/api/call_api_impl.h"

#include "data/api/api_reply.h"
#include "data/api/base_api.h"
#include "data/converters/call_converter.h"
#include "data/converters/call_page_reader.h"
#include "data/converters/json_fields.h"
#include "utils/calendar.h"
#include "utils/local_clock.h"

#include <QJsonObject>

namespace {

bool absent(const QJsonObject& item, QLatin1StringView key)
{
    const QJsonValue v = item.value(key);
    return v.isUndefined() || v.isNull();
}

} // namespace

CallApiImpl::CallApiImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi,
                         QString callsBaseUrl, QString conversationsBaseUrl)
    : network_(std::move(networkHandler)),
      baseApi_(std::move(baseApi)),
      callsBaseUrl_(std::move(callsBaseUrl)),
      conversationsBaseUrl_(std::move(conversationsBaseUrl))
{
}

QList<std::optional<Call>> CallApiImpl::readCallPage(const QString& body)
{
    const LocalClock clock;
    if (std::optional<QList<std::optional<Call>>> calls = CallPageReader::read(body.toUtf8(), clock))
        return std::move(*calls);
    return readCallPageThroughDocument(body, clock);
}

QList<std::optional<Call>> CallApiImpl::readCallPageThroughDocument(const QString& body)
{
    return readCallPageThroughDocument(body, LocalClock());
}

QList<std::optional<Call>> CallApiImpl::readCallPageThroughDocument(const QString& body, const LocalClock& clock)
{
    QList<std::optional<Call>> calls;
    const QJsonArray items = ApiReply::items(body);
    calls.reserve(items.size());
    for (const QJsonValue& value : items) {
        const QJsonObject item = JsonFields::object(value, QStringLiteral("a call"));
        if (absent(item, QLatin1String("startStamp")) || absent(item, QLatin1String("callerIdNumber")))
            calls.append(std::nullopt);
        else
            calls.append(CallConverter::callFromJson(item, clock));
    }
    return calls;
}

QString CallApiImpl::reportDay(const QDateTime& date)
{
    const QDate day = date.date();
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

void CallApiImpl::send(Method method, const ApiRoute& route, const std::optional<QString>& body,
                       const QString& baseUrl, NetworkHandler::OnResponse onResponse, OnFailure failed)
{
    RequestOptions options;
    options.baseUrl = baseUrl;
    if (method == Method::Get) {
        ApiReply::getWithRecovery(*baseApi_, network_, route, std::move(onResponse), std::move(failed),
                                  std::move(options));
        return;
    }
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    auto network = network_;
    baseApi_->sendWithRecovery(
        [network, method, route, body, options](BaseApi::OnResponse response, BaseApi::OnFailure failure) {
            if (method == Method::Post)
                network->postWithEncode(route, body.value_or(QString()), std::move(response), std::move(failure),
                                        options);
            else if (method == Method::Put)
                network->putWithEncode(route, body.value_or(QString()), std::move(response), std::move(failure),
                                       options);
            else
                network->httpDelete(route, std::move(response), std::move(failure), options);
        },
        std::move(onResponse), std::move(failed));
}

void CallApiImpl::getCalls(const QString& domainUuid, int page, int pageSize, const QString& text,
                           Answer<QList<std::optional<Call>>> answer, OnFailure failed)
{
    ApiRoute route(QStringLiteral("/api/calls/domain/{domainUuid}"), {domainUuid});
    route.query(QStringLiteral("page"), QString::number(page))
        .query(QStringLiteral("limit"), QString::number(pageSize))
        .query(QStringLiteral("terms"), text);
    send(Method::Get, route, std::nullopt, callsBaseUrl_,
         ApiReply::expect(200, route.pattern(),
                          [answer](const HttpResponse& response) { answer(readCallPage(response.body)); }, failed),
         failed);
}

void CallApiImpl::getCallAudio(const QString& callId, const DocumentModel& document, Answer<QString> answer,
                               OnFailure failed, const QString& folderPath)
{
    const ApiRoute route(QStringLiteral("/api/calls/stream/{callId}"), {callId});
    ApiReply::getAudio(*baseApi_, network_, route, document, folderPath, std::move(answer), std::move(failed));
}

void CallApiImpl::getReportCallExtension(const QDateTime& from, const QDateTime& to,
                                         Answer<QList<CallReportExtensionModel>> answer, OnFailure failed)
{
    ApiRoute route("/api/calls/reports/extensions");
    route.query(QStringLiteral("fromDate"), reportDay(from))
        .query(QStringLiteral("toDate"), reportDay(to))
        .query(QStringLiteral("page"), QStringLiteral("1"))
        .query(QStringLiteral("limit"), QStringLiteral("500"));
    send(Method::Get, route, std::nullopt, QString(),
         ApiReply::expect(200, route.logTarget(),
                          [answer](const HttpResponse& response) {
                              answer(ApiReply::objects(ApiReply::decodeArray(response.body),
                                                       QStringLiteral("a report row"),
                                                       CallConverter::reportExtensionFromJson));
                          },
                          failed),
         failed);
}

void CallApiImpl::getReportTotal(const QDateTime& from, const QDateTime& to, Answer<ReportTotalModel> answer,
                                 OnFailure failed)
{
    ApiRoute route("/api/calls/reports/totals");
    route.query(QStringLiteral("fromDate"), Calendar::formatToYYYYMMDDHHMMSS(from))
        .query(QStringLiteral("toDate"), Calendar::formatToYYYYMMDDHHMMSS(to));
    send(Method::Get, route, std::nullopt, QString(),
         ApiReply::expect(200, route.logTarget(),
                          [answer](const HttpResponse& response) {
                              answer(CallConverter::reportTotalFromJson(ApiReply::decodeObject(response.body)));
                          },
                          failed),
         failed);
}

void CallApiImpl::blockNumber(const QString& number, const QString& description, Answer<bool> answer,
                              OnFailure failed)
{
    const ApiRoute route("/api/callblocks");
    const QString body = JsonFields::toText(QJsonObject{{QStringLiteral("callBlockNumber"), number},
                                                        {QStringLiteral("callBlockDescription"), description}});
    send(Method::Post, route, body, QString(),
         ApiReply::expect(201, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}

void CallApiImpl::unblockNumber(const QString& callBlockUuid, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/callblocks/{callBlockUuid}"), {callBlockUuid});
    send(Method::Delete, route, std::nullopt, QString(),
         ApiReply::expect(204, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}

void CallApiImpl::getExtensionsByDomain(const QString& domainUuid, Answer<QList<Extension>> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/extensions/domain/{domainUuid}/short"), {domainUuid});
    send(Method::Get, route, std::nullopt, QString(),
         ApiReply::expect(200, route.pattern(),
                          [answer](const HttpResponse& response) {
                              answer(ApiReply::objects(ApiReply::decodeArray(response.body),
                                                       QStringLiteral("an extension"),
                                                       CallConverter::extensionInfoFromJson));
                          },
                          failed),
         failed);
}

void CallApiImpl::getDestinations(const QString& domainUuid, const QString& type, Answer<QList<Destination>> answer,
                                  OnFailure failed)
{
    ApiRoute route(QStringLiteral("/api/destinations/domain/{domainUuid}"), {domainUuid});
    route.query(QStringLiteral("type"), type)
        .query(QStringLiteral("page"), QStringLiteral("1"))
        .query(QStringLiteral("limit"), QStringLiteral("100"));
    ApiReply::getItems(*baseApi_, network_, route, route.pattern(), QStringLiteral("a destination"),
                       CallConverter::destinationFromJson, std::move(answer), std::move(failed));
}

void CallApiImpl::getFavoriteDestination(const QString& domainUuid, Answer<std::optional<Destination>> answer,
                                         OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/local-number/user/favorite/{domainUuid}"), {domainUuid});
    send(Method::Get, route, std::nullopt, conversationsBaseUrl_,
         ApiReply::expect(200, route.pattern(),
                          [answer](const HttpResponse& response) {
                              if (response.body.trimmed() == QLatin1String("null")) {
                                  answer(std::nullopt);
                                  return;
                              }
                              answer(CallConverter::destinationShortFromJson(ApiReply::decodeObject(response.body)));
                          },
                          failed),
         failed);
}

void CallApiImpl::getDestinationsByUserId(const QString& userId, Answer<QList<Destination>> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/destinations/user/{userId}"), {userId});
    send(Method::Get, route, std::nullopt, QString(),
         ApiReply::expect(200, route.pattern(),
                          [answer](const HttpResponse& response) {
                              answer(ApiReply::objects(ApiReply::decodeArray(response.body),
                                                       QStringLiteral("a destination"),
                                                       CallConverter::destinationShortFromJson));
                          },
                          failed),
         failed);
}

void CallApiImpl::updateDestination(const Destination& destination, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/destinations/{destinationUuid}"), {destination.destinationUuid});
    const QString body = JsonFields::toText(CallConverter::destinationToJson(destination));
    send(Method::Put, route, body, QString(),
         ApiReply::expect(200, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}

void CallApiImpl::disaCall(const QString& ownMobileNumber, const QString& numberToCall, const QString& businessNumber,
                           Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route("/api/disa");
    const QString body = JsonFields::toText(QJsonObject{{QStringLiteral("callerIdNumber"), ownMobileNumber},
                                                        {QStringLiteral("callerDestination"), numberToCall},
                                                        {QStringLiteral("domainCallerId"), businessNumber}});
    send(Method::Post, route, body, QString(),
         ApiReply::expect(201, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}

void CallApiImpl::sendNumberVerification(const QString& number, Answer<QVariantMap> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/validations/phone/send/{number}"), {number});
    const auto verification = [](bool verified) {
        return QVariantMap{{QStringLiteral("result"), true}, {QStringLiteral("verification"), verified}};
    };
    // 208: the number is verified already; the answer's body is not read.
    const NetworkHandler::OnResponse rule = ApiReply::expect(
        200, route.pattern(), [answer, verification](const HttpResponse&) { answer(verification(false)); }, failed);
    send(Method::Post, route, QString(), QString(),
         [rule, answer, verification](const HttpResponse& response) {
             if (response.statusCode == 208) answer(verification(true));
             else rule(response);
         },
         failed);
}

void CallApiImpl::verifyPhoneNumber(const QString& number, const QString& code, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/validations/phone/check/{number}"), {number});
    const QString body = JsonFields::toText(QJsonObject{{QStringLiteral("code"), code}});
    send(Method::Post, route, body, QString(),
         ApiReply::expect(200, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}

void CallApiImpl::getQuorvixCallerNumber(Answer<std::optional<QString>> answer, OnFailure failed)
{
    const ApiRoute route("/api/parameter/quorvix_called_number");
    send(Method::Get, route, std::nullopt, QString(),
         ApiReply::expect(200, route.pattern(),
                          [answer](const HttpResponse& response) {
                              answer(JsonFields::optionalText(ApiReply::decodeObject(response.body),
                                                              QStringLiteral("value")));
                          },
                          failed),
         failed);
}
