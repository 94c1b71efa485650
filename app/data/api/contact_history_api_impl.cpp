/*
 * Fetches one page of a phone number's history and turns the JSON answer into a list of entries.
 * getContactHistory builds the route with its sort, limit and page, and passes it to the shared
 * GET helper, which adds the token recovery. Only a 200 reaches the lambda that converts the
 * items; the list then goes to the caller's answer callback. Nothing is kept between calls, so
 * paging is up to the caller.
 */
#include "data/api/contact_history_api_impl.h"

#include "data/api/api_reply.h"
#include "data/api/base_api.h"
#include "data/converters/contact_history_converter.h"
#include "data/network/network_handler.h"

ContactHistoryApiImpl::ContactHistoryApiImpl(std::shared_ptr<BaseApi> baseApi,
                                             std::shared_ptr<NetworkHandler> networkHandler)
    : baseApi_(std::move(baseApi)), network_(std::move(networkHandler))
{
}

void ContactHistoryApiImpl::getContactHistory(const QString& phoneNumber, std::function<void(Entries)> answer,
                                              OnFailure failed, int page, int limit)
{
    ApiRoute route(QStringLiteral("/api/contacts/history/{phoneNumber}"), {phoneNumber});
    // With the default arguments the query asks for orderBy[0]=-date, limit=100 and page=1; the
    // minus sign puts the newest entry first.
    route.query(QStringLiteral("orderBy[0]"), QStringLiteral("-date"))
        .query(QStringLiteral("limit"), QString::number(limit))
        .query(QStringLiteral("page"), QString::number(page));
    // The failure callback is passed twice because the status check and the request itself fail at
    // different points, and both must reach the caller.
    ApiReply::getWithRecovery(*baseApi_, network_, route,
                              ApiReply::expect(200, route.pattern(),
                                               [answer](const HttpResponse& response) {
                                                   // An entry that is not an object stays as an empty one.
                                                   Entries entries;
                                                   for (const QJsonValue& item : ApiReply::items(response.body)) {
                                                       // The list keeps the positions of the answer: an
                                                       // object, a string and an object give three entries
                                                       // with a null in the middle, so readers must test
                                                       // each pointer.
                                                       entries.append(item.isObject()
                                                                          ? ContactHistoryConverter::jsonToHistoryModel(
                                                                                item.toObject())
                                                                          : nullptr);
                                                   }
                                                   answer(entries);
                                               },
                                               failed),
                              failed);
}
