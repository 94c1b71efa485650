#pragma once

#include "data/api/message_api.h"
#include "data/network/api_route.h"
#include "data/network/network_handler.h"

#include <memory>

class BaseApi;

class MessageAPIImpl : public MessageAPI {
public:
    static constexpr int kConversationsPerPage = 30;
    static constexpr int kMessagesPerPage = 50;

    // `conversationsBaseUrl`: the conversations gateway; templates and the
    // profile go to the transport's default base (the main API).
    MessageAPIImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi,
                   QString conversationsBaseUrl);

    void getConversationEntries(const QString& domainUuid, int itemsPerPage, const QString& searchTerm,
                                const std::optional<ConversationCursor>& cursor, bool unread,
                                std::optional<MessageFilterType> filter, Answer<QList<MessageThread>> answer,
                                OnFailure failed) override;
    void getMessagesFromConversation(const QString& domainUuid, const QString& conversationId, int itemsPerPage,
                                     const std::optional<QString>& lastMessageDate,
                                     const std::optional<QString>& lastMessageUuid, Answer<QList<Message>> answer,
                                     OnFailure failed) override;
    void getTotalUnread(const QString& domainUuid, Answer<int> answer, OnFailure failed) override;
    void deleteThread(const QStringList& threadIds, const QString& domainUuid, Answer<bool> answer,
                      OnFailure failed) override;
    void pinMessageThread(const QString& domainUuid, const QString& threadId, Answer<bool> answer,
                          OnFailure failed) override;
    void markMessageThreadAsUnread(const QString& domainUuid, const QString& threadId, Answer<bool> answer,
                                   OnFailure failed) override;
    void uploadMedia(const QString& file, const QString& domainUuid, Answer<QJsonObject> answer,
                     OnFailure failed) override;
    void sendMessageSms(const QJsonObject& body, Answer<QJsonObject> answer, OnFailure failed) override;
    void deleteMessage(const QStringList& messageIds, const QString& domainUuid, Answer<bool> answer,
                       OnFailure failed) override;
    void checkProviderTimeOut(const QString& conversationId, const QString& provider, Answer<QJsonObject> answer,
                              OnFailure failed) override;
    void checkProviderAuthStatus(const QString& domainUuid, const QString& provider, Answer<QJsonObject> answer,
                                 OnFailure failed) override;
    void checkCampaignApprovalStatus(const QString& domainUuid, Answer<QJsonObject> answer,
                                     OnFailure failed) override;
    void getConversationsByExternalNumber(const QString& domainUuid, const QString& externalPhoneNumber,
                                          Answer<QList<QJsonObject>> answer, OnFailure failed) override;
    void createNewConversation(const QString& domainUuid, const QString& provider, const QString& externalName,
                               const QString& externalPhoneNumber, const QString& localNumberUuid,
                               Answer<QJsonObject> answer, OnFailure failed) override;
    void getMessageTemplates(Answer<QList<MessageTemplateModel>> answer, OnFailure failed) override;
    void changeFavoriteNumber(const QJsonObject& profile, Answer<bool> answer, OnFailure failed) override;

    // The request of a page of conversations: "itemsPerPage", then, when
    // they apply, "lastConversationUuid", "status=unread",
    // "lastMessageDate", "searchTerm" and "lastMessageChannel" (channel
    // filters only), then "sort=desc". Every value is percent-encoded, so a
    // search text cannot add a parameter.
    static ApiRoute conversationEntriesRoute(const QString& domainUuid, int itemsPerPage, const QString& searchTerm,
                                             const std::optional<ConversationCursor>& cursor, bool unread,
                                             std::optional<MessageFilterType> filter);
    // The request of a page of messages: "itemsPerPage", then the non-empty
    // "lastMessageDate" and "lastMessageUuid", then "sort=desc".
    static ApiRoute conversationMessagesRoute(const QString& domainUuid, const QString& conversationId,
                                              int itemsPerPage, const std::optional<QString>& lastMessageDate,
                                              const std::optional<QString>& lastMessageUuid);

private:
    // GET on the conversations gateway with the token recovery.
    void getWithRecovery(const ApiRoute& route, NetworkHandler::OnResponse onResponse, OnFailure failed);
    // POST of the ids to a "delete-multiple" route of the gateway; 204.
    void deleteMultiple(const ApiRoute& route, const QStringList& ids, Answer<bool> answer, OnFailure failed);
    // PATCH without a body of a conversation's route on the gateway; 204.
    void patchThread(const ApiRoute& route, Answer<bool> answer, OnFailure failed);
    RequestOptions conversations() const;

    std::shared_ptr<NetworkHandler> network_;
    std::shared_ptr<BaseApi> baseApi_;
    QString conversationsBaseUrl_;
};
