/*
 * Performs the messaging requests: reading conversations and messages, sending, uploading,
 * deleting and marking them, and checking providers. Most methods build a route, take their
 * options from conversations() so that the request reaches the gateway, and send it through a
 * BaseApi or ApiReply helper that can recover from an expired token. The checks, the look-up by
 * external number and the creation of a conversation call the network handler directly, with
 * expectUnread judging the status. Templates and the profile leave the base URL unset. Results and
 * errors come back through callbacks, and the client keeps no conversation state between calls.
 */
#include "data/api/message_api_impl.h"

#include "data/api/api_reply.h"
#include "data/api/base_api.h"
#include "data/converters/json_fields.h"
#include "data/converters/message_sms_converter.h"
#include "data/network/upload_status_exception.h"
#include "domain/exceptions/server_exception.h"

#include <QJsonArray>

namespace {

using Handle = ApiReply::Handle;

// The rule of the checks and look-ups: the success status is read by the
// client; any other status fails with a ServerException built from the
// status and {"Error": text}, without reading the answer (a 401 becomes the
// silent code 1000: these requests never refresh the token).
NetworkHandler::OnResponse expectUnread(int successStatus, const QString& text, const QString& path, Handle handle,
                                        MessageAPI::OnFailure failed)
{
    // The returned callback runs after the request method has returned, so it owns copies of
    // everything it needs.
    return [successStatus, text, path, handle = std::move(handle), failed](const HttpResponse& response) {
        try {
            // The handler runs inside the try, so an exception thrown while decoding the body also
            // ends up in the failure callback instead of escaping into the network code.
            if (response.statusCode == successStatus) {
                handle(response);
                return;
            }
            // The text is put in an "Error" field to give fromJson the shape of a service error,
            // so the real body is never parsed, even when it holds more detail.
            throw ServerException::fromJson(response.statusCode, QJsonObject{{QStringLiteral("Error"), text}}, path);
        } catch (...) {
            // AppError::current() takes the exception being handled, so it has to be called within
            // the catch block.
            failed(AppError::current());
        }
    };
}

// Gives a bare JSON array without a wrapping object: the ids a and b become ["a","b"], and an
// empty list becomes [].
QString idsBody(const QStringList& ids)
{
    return JsonFields::toText(QJsonArray::fromStringList(ids));
}

// Takes the options by value and returns the changed copy, so a base URL already set, as by
// conversations(), is kept alongside the added header.
RequestOptions withJsonType(RequestOptions options)
{
    options.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return options;
}

} // namespace

MessageAPIImpl::MessageAPIImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi,
                               QString conversationsBaseUrl)
    : network_(std::move(networkHandler)),
      baseApi_(std::move(baseApi)),
      conversationsBaseUrl_(std::move(conversationsBaseUrl))
{
}

// Options that send a request to the gateway. A request made without them goes to the main API, so
// each new gateway call has to pass them on.
RequestOptions MessageAPIImpl::conversations() const
{
    RequestOptions options;
    options.baseUrl = conversationsBaseUrl_;
    return options;
}

// Adds the gateway options to the shared GET helper. Calls meant for the main API must bypass this
// and use ApiReply directly, as getMessageTemplates does.
void MessageAPIImpl::getWithRecovery(const ApiRoute& route, NetworkHandler::OnResponse onResponse, OnFailure failed)
{
    ApiReply::getWithRecovery(*baseApi_, network_, route, std::move(onResponse), std::move(failed), conversations());
}

// Builds the route without sending it, adding only the filters that apply. A first page of 20
// unread conversations, with no cursor, search term or channel, gives itemsPerPage=20,
// status=unread and sort=desc.
ApiRoute MessageAPIImpl::conversationEntriesRoute(const QString& domainUuid, int itemsPerPage,
                                                  const QString& searchTerm,
                                                  const std::optional<ConversationCursor>& cursor, bool unread,
                                                  std::optional<MessageFilterType> filter)
{
    ApiRoute route(QStringLiteral("/api/conversation/{domainUuid}"), {domainUuid});
    route.query(QStringLiteral("itemsPerPage"), QString::number(itemsPerPage));
    // The two halves of the cursor are tested separately: a conversation without an id still sends
    // its date, and one without a date still sends its id.
    if (cursor && !cursor->id.isEmpty()) route.query(QStringLiteral("lastConversationUuid"), cursor->id);
    if (unread) route.query(QStringLiteral("status"), QStringLiteral("unread"));
    // The microseconds travel beside the date because QDateTime stops at milliseconds; leaving
    // them out would make the cursor less exact than the stored message time.
    if (cursor && cursor->lastMessageDate)
        route.query(QStringLiteral("lastMessageDate"),
                    MessageSmsConverter::cursorDateText(*cursor->lastMessageDate, cursor->lastMessageDateMicroseconds));
    if (!searchTerm.isEmpty()) route.query(QStringLiteral("searchTerm"), searchTerm);
    // A filter that is not a channel is left out of the query without an error, so the answer is
    // then not narrowed by channel.
    if (filter && isChannelFilter(*filter))
        route.query(QStringLiteral("lastMessageChannel"), messageFilterTypeName(*filter));
    route.query(QStringLiteral("sort"), QStringLiteral("desc"));
    return route;
}

// Builds the route for one page of messages. The cursor values arrive as finished text, unlike the
// conversation cursor, and are sent as given; without them the newest page is requested.
ApiRoute MessageAPIImpl::conversationMessagesRoute(const QString& domainUuid, const QString& conversationId,
                                                   int itemsPerPage, const std::optional<QString>& lastMessageDate,
                                                   const std::optional<QString>& lastMessageUuid)
{
    ApiRoute route(QStringLiteral("/api/conversation-message/{domainUuid}/{conversationId}"),
                   {domainUuid, conversationId});
    route.query(QStringLiteral("itemsPerPage"), QString::number(itemsPerPage));
    // An empty string counts as no cursor, so a missing value and an empty one give the same
    // request.
    if (lastMessageDate && !lastMessageDate->isEmpty()) route.query(QStringLiteral("lastMessageDate"), *lastMessageDate);
    if (lastMessageUuid && !lastMessageUuid->isEmpty()) route.query(QStringLiteral("lastMessageUuid"), *lastMessageUuid);
    route.query(QStringLiteral("sort"), QStringLiteral("desc"));
    return route;
}

void MessageAPIImpl::getConversationEntries(const QString& domainUuid, int itemsPerPage, const QString& searchTerm,
                                            const std::optional<ConversationCursor>& cursor, bool unread,
                                            std::optional<MessageFilterType> filter,
                                            Answer<QList<MessageThread>> answer, OnFailure failed)
{
    const ApiRoute route = conversationEntriesRoute(domainUuid, itemsPerPage, searchTerm, cursor, unread, filter);
    getWithRecovery(route,
                    ApiReply::expect(200, route.pattern(),
                                     [answer](const HttpResponse& response) {
                                         // The list can be shorter than the page: if 20 items
                                         // arrive and 2 cannot be read, 18 are answered. A short
                                         // list therefore does not prove that the last page was
                                         // reached.
                                         QList<MessageThread> threads;
                                         for (const QJsonValue& item : ApiReply::decodeArray(response.body)) {
                                             // An entry that cannot be read is left out; the page stays.
                                             if (!item.isObject()) continue;
                                             // The converter returns an empty value for an entry
                                             // it cannot read, and the test here drops it before
                                             // it is dereferenced.
                                             if (auto thread = MessageSmsConverter::messageThreadFromJson(item.toObject()))
                                                 threads.append(*thread);
                                         }
                                         answer(threads);
                                     },
                                     failed),
                    failed);
}

// Asks for one page and converts it in the order of the answer. To go further back, the caller
// passes the date and id of the last message it holds.
void MessageAPIImpl::getMessagesFromConversation(const QString& domainUuid, const QString& conversationId,
                                                 int itemsPerPage, const std::optional<QString>& lastMessageDate,
                                                 const std::optional<QString>& lastMessageUuid,
                                                 Answer<QList<Message>> answer, OnFailure failed)
{
    const ApiRoute route =
        conversationMessagesRoute(domainUuid, conversationId, itemsPerPage, lastMessageDate, lastMessageUuid);
    getWithRecovery(route,
                    ApiReply::expect(200, route.pattern(),
                                     [answer](const HttpResponse& response) {
                                         answer(ApiReply::objects(ApiReply::decodeArray(response.body),
                                                                  QStringLiteral("a message"),
                                                                  MessageSmsConverter::messageFromJson));
                                     },
                                     failed),
                    failed);
}

void MessageAPIImpl::getTotalUnread(const QString& domainUuid, Answer<int> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/conversation/{domainUuid}/total-unread"), {domainUuid});
    // The path given to the status check has "/api/messages" in front, while the request itself
    // uses the plain route; changing this label does not change where the request goes.
    getWithRecovery(route,
                    ApiReply::expect(200, QStringLiteral("/api/messages") + route.pattern(),
                                     [answer](const HttpResponse& response) {
                                         // The count is read from the "total" field, and no
                                         // fallback of zero is supplied here.
                                         answer(JsonFields::requiredInt(ApiReply::decodeObject(response.body),
                                                                        QStringLiteral("total")));
                                     },
                                     failed),
                    failed);
}

void MessageAPIImpl::deleteThread(const QStringList& threadIds, const QString& domainUuid, Answer<bool> answer,
                                  OnFailure failed)
{
    deleteMultiple(ApiRoute(QStringLiteral("/api/conversation/{domainUuid}/delete-multiple"), {domainUuid}),
                   threadIds, std::move(answer), std::move(failed));
}

// Shared by the deletion of threads and of messages, which differ only in their route. The ids
// travel in the body of a POST, and a 204 without content is the one status that answers true.
void MessageAPIImpl::deleteMultiple(const ApiRoute& route, const QStringList& ids, Answer<bool> answer,
                                    OnFailure failed)
{
    // The body is built once, outside the lambda, so a send repeated after a token renewal carries
    // exactly the same ids.
    const QString body = idsBody(ids);
    auto network = network_;
    const RequestOptions options = conversations();
    baseApi_->sendWithRecovery(
        [network, route, body, options](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->postWithEncode(route, body, std::move(onResponse), std::move(onFailure), options);
        },
        ApiReply::expect(204, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}

// The route toggles the pin, so the same call serves for pinning and unpinning. The true it
// answers means the request was accepted and does not tell which state the thread is in now.
void MessageAPIImpl::pinMessageThread(const QString& domainUuid, const QString& threadId, Answer<bool> answer,
                                      OnFailure failed)
{
    patchThread(ApiRoute(QStringLiteral("/api/conversation/toggle-pinning/{domainUuid}/{threadId}"),
                         {domainUuid, threadId}),
                std::move(answer), std::move(failed));
}

void MessageAPIImpl::markMessageThreadAsUnread(const QString& domainUuid, const QString& threadId,
                                               Answer<bool> answer, OnFailure failed)
{
    patchThread(ApiRoute(QStringLiteral("/api/conversation/unread/{domainUuid}/{threadId}"), {domainUuid, threadId}),
                std::move(answer), std::move(failed));
}

// Sends a PATCH without a body, since the route already names the domain and thread. Pinning and
// the unread mark share it, and both need a 204 to answer true.
void MessageAPIImpl::patchThread(const ApiRoute& route, Answer<bool> answer, OnFailure failed)
{
    auto network = network_;
    const RequestOptions options = conversations();
    baseApi_->sendWithRecovery(
        [network, route, options](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->patch(route, std::move(onResponse), std::move(onFailure), options);
        },
        ApiReply::expect(204, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}

// Uploads one file to the gateway and answers with the JSON object describing it. Statuses are
// judged in two places: the first handler takes those reported as a finished upload, the second
// those that arrive as an UploadStatusException.
void MessageAPIImpl::uploadMedia(const QString& file, const QString& domainUuid, Answer<QJsonObject> answer,
                                 OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/conversation-message/upload-file/{domainUuid}"), {domainUuid});
    const QString path = route.pattern();
    auto network = network_;
    // The URL is copied so that the upload lambda does not depend on this object when it runs
    // again.
    const QString baseUrl = conversationsBaseUrl_;
    // An expired token is renewed and the file sent again, as every other
    // request of the client does.
    baseApi_->uploadWithRecovery(
        [network, baseUrl, file, route](NetworkHandler::OnUpload onUpload, NetworkHandler::OnFailure onFailure) {
            network->postMessageFile(baseUrl, file, route, std::move(onUpload), std::move(onFailure));
        },
        [answer, failed, path](int status, const QJsonValue& body) {
            try {
                // Only 201 counts as stored. A 200, for example, is turned into a ServerException
                // with the text "Error Uploading".
                if (status != 201) {
                    throw ServerException::fromJson(
                        status, QJsonObject{{QStringLiteral("Error"), QStringLiteral("Error Uploading")}}, path);
                }
                // The body must be a JSON object; the conversion sits inside the try so that a
                // malformed answer is reported through the failure callback.
                answer(JsonFields::object(body, QStringLiteral("the upload's answer")));
            } catch (...) {
                failed(AppError::current());
            }
        },
        [failed, path](const AppError& error) {
            // A refused upload says why as any refused request does.
            if (const auto* rejected = error.as<UploadStatusException>()) {
                // Here the service's own body is passed on, unlike the fixed text above, so the
                // reason for the refusal is kept.
                failed(AppError::of(ServerException::fromJson(rejected->status(), rejected->body(), path)));
                return;
            }
            // Other errors, such as a lost connection, pass through unchanged; the fax upload, by
            // contrast, turns them into a ServerException.
            failed(error);
        });
}

// Posts the message as the caller composed it, without adding or checking fields. The answer
// object is returned undecoded beyond its JSON, so the caller takes the stored id from it.
void MessageAPIImpl::sendMessageSms(const QJsonObject& body, Answer<QJsonObject> answer, OnFailure failed)
{
    const ApiRoute route("/api/conversation-message");
    // Turned into text before the first send, so a repeat after a token renewal posts the same
    // message.
    const QString text = JsonFields::toText(body);
    auto network = network_;
    const RequestOptions options = withJsonType(conversations());
    // A 201 is the success status. The trailing 400 singles out the status whose validation text
    // is shown to the caller, and "/api/messages" is the path given to the status check, not the
    // address of the request.
    baseApi_->sendWithRecovery(
        [network, route, text, options](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->postWithEncode(route, text, std::move(onResponse), std::move(onFailure), options);
        },
        ApiReply::expect(
            201, QStringLiteral("/api/messages"),
            [answer](const HttpResponse& response) { answer(ApiReply::decodeObject(response.body)); }, failed, 400),
        failed);
}

// Uses the same POST and 204 rule as deleteThread; only the route and the kind of id differ, so
// message ids must not be mixed with thread ids.
void MessageAPIImpl::deleteMessage(const QStringList& messageIds, const QString& domainUuid, Answer<bool> answer,
                                   OnFailure failed)
{
    deleteMultiple(ApiRoute(QStringLiteral("/api/conversation-message/{domainUuid}/delete-multiple"), {domainUuid}),
                   messageIds, std::move(answer), std::move(failed));
}

void MessageAPIImpl::checkProviderTimeOut(const QString& conversationId, const QString& provider,
                                          Answer<QJsonObject> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/conversation-message/{conversationId}/providers/{provider}/check-timeout"),
                         {conversationId, provider});
    // Calls the network handler directly, bypassing BaseApi, so this method starts no token
    // recovery and a 401 goes straight to expectUnread. The method's name serves as the error
    // text.
    network_->get(route,
                  expectUnread(200, QStringLiteral("checkProviderTimeOut"), route.pattern(),
                               [answer](const HttpResponse& r) { answer(ApiReply::decodeObject(r.body)); }, failed),
                  failed, conversations());
}

// Follows the same direct path as checkProviderTimeOut, but asks about a whole domain rather than
// one conversation. The object is handed over as received, so its meaning is left to the caller.
void MessageAPIImpl::checkProviderAuthStatus(const QString& domainUuid, const QString& provider,
                                             Answer<QJsonObject> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/meta/domains/{domainUuid}/providers/{provider}/auth-status"),
                         {domainUuid, provider});
    network_->get(route,
                  expectUnread(200, QStringLiteral("checkProviderAuthStatus"), route.pattern(),
                               [answer](const HttpResponse& r) { answer(ApiReply::decodeObject(r.body)); }, failed),
                  failed, conversations());
}

// Needs only the domain. A rejected campaign that arrives with a 200 is still an answer, not a
// failure; the failure callback is for other statuses, unreadable bodies and transport errors.
void MessageAPIImpl::checkCampaignApprovalStatus(const QString& domainUuid, Answer<QJsonObject> answer,
                                                 OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/conversation/{domainUuid}/campaign-approval-status"), {domainUuid});
    network_->get(route,
                  expectUnread(200, QStringLiteral("checkCampaignApprovalStatus"), route.pattern(),
                               [answer](const HttpResponse& r) { answer(ApiReply::decodeObject(r.body)); }, failed),
                  failed, conversations());
}

void MessageAPIImpl::getConversationsByExternalNumber(const QString& domainUuid, const QString& externalPhoneNumber,
                                                      Answer<QList<QJsonObject>> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/conversations/{domainUuid}/externalPhoneNumber/{externalPhoneNumber}"),
                         {domainUuid, externalPhoneNumber});
    network_->get(route,
                  expectUnread(200, QStringLiteral("getConversationsByExternalNumber"), route.pattern(),
                               [answer](const HttpResponse& r) {
                                   // The converter returns each entry as it is: this look-up keeps
                                   // raw JSON objects, and the caller reads "id" and tests
                                   // "conversation" for null itself.
                                   answer(ApiReply::objects(ApiReply::decodeArray(r.body),
                                                            QStringLiteral("a number's entry"),
                                                            [](const QJsonObject& entry) { return entry; }));
                               },
                               failed),
                  failed, conversations());
}

// The provider argument has no effect on the request, so passing another name does not change the
// carrier. The remaining arguments are copied into the body unchecked, and localNumberUuid names
// the domain's own number to use.
void MessageAPIImpl::createNewConversation(const QString& domainUuid, const QString& /*provider*/,
                                           const QString& externalName, const QString& externalPhoneNumber,
                                           const QString& localNumberUuid, Answer<QJsonObject> answer,
                                           OnFailure failed)
{
    const ApiRoute route("/api/conversation");
    // New conversations are always opened over the SMS carrier.
    const QString body = JsonFields::toText(QJsonObject{
        {QStringLiteral("domainUuid"), domainUuid},
        {QStringLiteral("provider"), QStringLiteral("bandwidth")},
        {QStringLiteral("externalName"), externalName},
        {QStringLiteral("externalPhoneNumber"), externalPhoneNumber},
        {QStringLiteral("localNumberUuid"), localNumberUuid},
    });
    // Sent directly, without token recovery, so this method does not repeat the creation after a
    // 401. Only a 201 answers with the new conversation.
    network_->postWithEncode(route, body,
                             expectUnread(201, QStringLiteral("Error createNewConversation"), route.pattern(),
                                          [answer](const HttpResponse& r) { answer(ApiReply::decodeObject(r.body)); },
                                          failed),
                             failed, conversations());
}

// Calls ApiReply without options instead of using getWithRecovery of this class, which would add
// the gateway's base URL. Token recovery still applies through BaseApi.
void MessageAPIImpl::getMessageTemplates(Answer<QList<MessageTemplateModel>> answer, OnFailure failed)
{
    ApiRoute route("/api/messages/message_template/domain");
    route.query(QStringLiteral("location"), QStringLiteral("1"));
    // The templates come from the main API, not the conversations gateway.
    ApiReply::getItems(*baseApi_, network_, route, route.pattern(), QStringLiteral("a template"),
                       MessageSmsConverter::messageTemplateModelFromJson, std::move(answer), std::move(failed));
}

// Sends the whole profile object it is given, not just the number, so the caller has to supply
// every field it wants in the request.
void MessageAPIImpl::changeFavoriteNumber(const QJsonObject& profile, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route("/api/users/profile");
    const QString body = JsonFields::toText(profile);
    auto network = network_;
    // Starting from empty options leaves the base URL unset, which sends the profile to the main
    // API; using conversations() here would direct it to the gateway.
    const RequestOptions options = withJsonType(RequestOptions());
    baseApi_->sendWithRecovery(
        [network, route, body, options](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->putWithEncode(route, body, std::move(onResponse), std::move(onFailure), options);
        },
        ApiReply::expect(200, route.pattern(), [answer](const HttpResponse&) { answer(true); }, failed), failed);
}
