/*
 * Performs the contact operations over HTTP by turning each call into a route and, for writes, a
 * JSON body, then handing both to the token recovery. The recovery receives the request as a
 * lambda, so sending is separate from judging the answer. Status checks and decoding happen in the
 * response callback, which ends in either `answer` or `failed`. No contact is kept between calls;
 * the two shared handles are the only state.
 */
#include "data/api/quorvix_contact_api_impl.h"

#include "data/api/api_reply.h"
#include "data/api/base_api.h"
#include "data/converters/json_fields.h"
#include "data/converters/quorvix_contact_converter.h"
#include "data/network/network_handler.h"

namespace {

RequestOptions jsonBody()
{
    RequestOptions options;
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    return options;
}

} // namespace

QuorvixContactAPIImpl::QuorvixContactAPIImpl(std::shared_ptr<BaseApi> baseApi,
                                             std::shared_ptr<NetworkHandler> networkHandler)
    : baseApi_(std::move(baseApi)), network_(std::move(networkHandler))
{
}

void QuorvixContactAPIImpl::getContacts(const QString& domainUuid, int page, int limit, const QString& terms,
                                        Answer<QList<QuorvixContact>> answer, OnFailure failed)
{
    // The domain uuid fills the placeholder in the path, while the errors get `route.pattern()`,
    // which still reads {domainUuid} instead of the real value.
    ApiRoute route(QStringLiteral("/api/contacts/domain/{domainUuid}"), {domainUuid});
    // Paging is entirely the caller's: page 2 with limit 50 is sent as those two numbers, without
    // a range check or a fallback to kPageSize.
    route.query(QStringLiteral("page"), QString::number(page))
        .query(QStringLiteral("limit"), QString::number(limit))
        .query(QStringLiteral("terms"), terms);
    ApiReply::getItems(*baseApi_, network_, route, route.pattern(), QStringLiteral("a contact"),
                       QuorvixContactConverter::quorvixContactFromJson, std::move(answer), std::move(failed));
}

void QuorvixContactAPIImpl::newContact(const QuorvixContact& contact, Answer<QuorvixContact> answer, OnFailure failed)
{
    const ApiRoute route("/api/contacts");
    const QString body = JsonFields::toText(QuorvixContactConverter::newQuorvixContactToJson(contact));
    auto network = network_;
    // The lambda owns copies of the route, the body and the network handle, because it may run
    // after this method has returned; references to these locals would dangle.
    baseApi_->sendWithRecovery(
        [network, route, body](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->postWithEncode(route, body, std::move(onResponse), std::move(onFailure), jsonBody());
        },
        ApiReply::expect(201, route.pattern(),
                         [answer](const HttpResponse& response) {
                             // Creation has its own converter, as this answer carries no phones,
                             // unlike the one updateContact reads.
                             answer(QuorvixContactConverter::newQuorvixContactFromJson(
                                 ApiReply::decodeObject(response.body)));
                         },
                         failed, 400),
        failed);
}

void QuorvixContactAPIImpl::updateContact(const QuorvixContact& contact, Answer<QuorvixContact> answer,
                                          OnFailure failed)
{
    // Without a uuid the transport refuses the request (an empty path value).
    const ApiRoute route(QStringLiteral("/api/contacts/{contactUuid}"), {contact.contactUuid.value_or(QString())});
    const QString body = JsonFields::toText(QuorvixContactConverter::newQuorvixContactToJson(contact));
    auto network = network_;
    baseApi_->sendWithRecovery(
        [network, route, body](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->putWithEncode(route, body, std::move(onResponse), std::move(onFailure), jsonBody());
        },
        ApiReply::expect(200, route.pattern(),
                         [answer](const HttpResponse& response) {
                             answer(QuorvixContactConverter::quorvixContactFromJson(
                                 ApiReply::decodeObject(response.body)));
                         },
                         failed, 400),
        failed);
}
