#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/message.h"
#include "domain/models/message_filter_type.h"
#include "domain/models/message_template_model.h"
#include "domain/models/message_thread.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The cursor of the next page of conversations: the last conversation held.
struct ConversationCursor {
    // Empty for a conversation without an id: not sent.
    QString id;
    // Its last message's date (local time) and the microseconds within the
    // millisecond that QDateTime does not hold.
    std::optional<QDateTime> lastMessageDate;
    int lastMessageDateMicroseconds = 0;
};

// The REST client of the messaging screens: conversations, messages,
// uploads, sending, deleting, pins and unread marks, the unread total, the
// channel-provider and campaign checks, templates and the user's profile.
// Most requests go to the conversations gateway; templates and the profile
// to the main API. Every operation answers once, with its value or with the
// error: a ServerException for an unexpected status, a TypeError for a
// malformed answer, a SocketException when the service cannot be reached.
class MessageAPI {
public:
    template <class T>
    using Answer = std::function<void(T)>;
    using OnFailure = std::function<void(const AppError&)>;

    virtual ~MessageAPI() = default;

    // A page of conversations, newest first; entries that cannot be read
    // are left out.
    virtual void getConversationEntries(const QString& domainUuid, int itemsPerPage, const QString& searchTerm,
                                        const std::optional<ConversationCursor>& cursor, bool unread,
                                        std::optional<MessageFilterType> filter,
                                        Answer<QList<MessageThread>> answer, OnFailure failed) = 0;
    // A page of one conversation's messages, newest first.
    virtual void getMessagesFromConversation(const QString& domainUuid, const QString& conversationId,
                                             int itemsPerPage, const std::optional<QString>& lastMessageDate,
                                             const std::optional<QString>& lastMessageUuid,
                                             Answer<QList<Message>> answer, OnFailure failed) = 0;
    // The number of conversations with unread messages.
    virtual void getTotalUnread(const QString& domainUuid, Answer<int> answer, OnFailure failed) = 0;
    virtual void deleteThread(const QStringList& threadIds, const QString& domainUuid, Answer<bool> answer,
                              OnFailure failed) = 0;
    virtual void pinMessageThread(const QString& domainUuid, const QString& threadId, Answer<bool> answer,
                                  OnFailure failed) = 0;
    virtual void markMessageThreadAsUnread(const QString& domainUuid, const QString& threadId,
                                           Answer<bool> answer, OnFailure failed) = 0;
    // Uploads one local file; the answer object carries the attachment's
    // "id". Never refreshes the token: a status outside 200-299 fails with
    // UploadStatusException.
    virtual void uploadMedia(const QString& file, const QString& domainUuid, Answer<QJsonObject> answer,
                             OnFailure failed) = 0;
    // Sends the message `body`; the answer object carries the stored
    // message's "id". A 400 fails with the service's validation text.
    virtual void sendMessageSms(const QJsonObject& body, Answer<QJsonObject> answer, OnFailure failed) = 0;
    virtual void deleteMessage(const QStringList& messageIds, const QString& domainUuid, Answer<bool> answer,
                               OnFailure failed) = 0;
    // The four checks and look-ups below never refresh the token and do not
    // read an error answer.
    virtual void checkProviderTimeOut(const QString& conversationId, const QString& provider,
                                      Answer<QJsonObject> answer, OnFailure failed) = 0;
    virtual void checkProviderAuthStatus(const QString& domainUuid, const QString& provider,
                                         Answer<QJsonObject> answer, OnFailure failed) = 0;
    virtual void checkCampaignApprovalStatus(const QString& domainUuid, Answer<QJsonObject> answer,
                                             OnFailure failed) = 0;
    // The domain's numbers ("id") with their conversation ("conversation",
    // or null) with that external number.
    virtual void getConversationsByExternalNumber(const QString& domainUuid, const QString& externalPhoneNumber,
                                                  Answer<QList<QJsonObject>> answer, OnFailure failed) = 0;
    // Creates a conversation; the answer object carries its "id". The
    // provider sent is always "bandwidth".
    virtual void createNewConversation(const QString& domainUuid, const QString& provider,
                                       const QString& externalName, const QString& externalPhoneNumber,
                                       const QString& localNumberUuid, Answer<QJsonObject> answer,
                                       OnFailure failed) = 0;
    virtual void getMessageTemplates(Answer<QList<MessageTemplateModel>> answer, OnFailure failed) = 0;
    // Saves the user's profile `profile` (main API).
    virtual void changeFavoriteNumber(const QJsonObject& profile, Answer<bool> answer, OnFailure failed) = 0;
};
