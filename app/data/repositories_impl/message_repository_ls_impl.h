#pragma once

#include "data/repositories_impl/base_repository.h"
#include "data/repositories_impl/held_conversations.h"
#include "domain/repository/message_repository.h"
#include "utils/rx/publish_subject.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>

class AccessManager;
class Logger;
class MessageAPI;
class MessageDAO;
class NetworkStatusHandler;
class TokenDao;
class UserDao;

// Keeps the conversations page's list in memory for the process's lifetime,
// mirrors its first page without a search into the cache table, and reads
// that copy offline. Online means the network status handler, refreshed
// first, does not report none.
class MessageRepositoryLSImpl : public MessageRepository, public BaseRepository {
public:
    using AccessLookup = std::function<std::shared_ptr<AccessManager>()>;

    static constexpr int kConversationsPerPage = 30;
    static constexpr int kMessagesPerPage = 50;

    // `access` finds the access flags at each use; by default in the registry.
    MessageRepositoryLSImpl(std::shared_ptr<MessageAPI> api, std::shared_ptr<UserDao> userDao,
                            std::shared_ptr<Logger> logger, std::shared_ptr<MessageDAO> dao,
                            std::shared_ptr<NetworkStatusHandler> network, std::shared_ptr<TokenDao> tokenDao,
                            AccessLookup access = {});

    // The channel providers whose sign-in is checked.
    static const QStringList& providers();
    // The "type" and "provider" a message is sent with on `channel`
    // ("sms", "facebook", "instagram", "whatsapp", "livechat", matched
    // exactly); empty for any other channel.
    static QString channelType(const QString& channel);
    static QString channelProvider(const QString& channel);

    void cleanCache() override;
    void forgetDrafts() override;

    void getConversationEntries(const QString& term, ConversationQuery query, Answer<Threads> answer) override;
    Threads getConversationEntriesFromCache() const override { return held_.threads(); }
    QString lastSearchTerm() const override { return lastSearchTerm_; }
    double scrollPosition() const override { return scrollPosition_; }
    void setScrollPosition(double offset) override { scrollPosition_ = offset; }
    quint64 draftSession() const override;
    std::optional<ConversationDraft> draftOf(const QString& key) const override;
    bool keepDraft(const QString& key, const ConversationDraft& draft, quint64 session) override;

    void getCountUnreadThread(std::function<void(int)> done) override;
    Threads setNewMessageEventFromRealTime(const QJsonObject& event) override;
    void pinUnpinMessageThread(const QString& threadId, Answer<bool> answer) override;
    void markAsUnread(const QString& threadId, Answer<bool> answer) override;
    void deleteThread(const QStringList& threadIds, Answer<bool> answer) override;

    void getMessagesFromConversation(const QString& conversationId, MessagePageQuery query,
                                     Answer<Messages> answer) override;
    std::shared_ptr<QList<Media>> conversationMedias() override { return conversationMedias_; }
    Result<Message> sendMessageSmsLocal(const QString& channel, const QStringList& files,
                                        const QString& messageText) override;
    void sendMessageSms(const QString& channel, const QString& conversationUuid, const QString& localNumberUuid,
                        const QStringList& files, const QString& messageUuid, const QString& messageText,
                        Answer<std::optional<QString>> answer) override;
    void deleteMessage(const QStringList& messageIds, Answer<bool> answer) override;
    Subscription listenConversationChanges(std::function<void(const ConversationChange&)> listener) override
    {
        return changes_.listen(std::move(listener));
    }

    void checkProviderTimeOut(const QString& conversationId, const QStringList& providers,
                              Answer<Objects> answer) override;
    void checkProviderAuthStatus(Answer<Objects> answer) override;
    void checkCampaignApprovalStatus(Answer<QJsonObject> answer) override;

    void createNewConversation(const QString& externalName, const QString& externalPhoneNumber,
                               const QString& localNumberUuid,
                               std::function<void(std::optional<QString>)> done) override;
    void getMessageTemplates(Answer<QList<MessageTemplateModel>> answer) override;
    void changeFavoriteNumber(const Destination& favourite, const QList<Destination>& destinations,
                              const QList<std::optional<Extension>>& extensions, Answer<bool> answer) override;

    // The sign-in answers of the last provider check.
    const Objects& providerAuthStatuses() const { return providerAuthStatuses_; }

protected:
    std::shared_ptr<Logger> errorLogger() const override { return logger_; }

private:
    bool hasTexting() const;
    bool canRemoveTexting() const;
    // The current domain; absent when none is stored (or it is empty).
    std::optional<QString> currentDomain() const;
    // The domain whose drafts are shown now ("" without one).
    QString draftDomain() const { return currentDomain().value_or(QString()); }
    // Caches the list held; a failure is only logged.
    void writeCache();
    // Changes `flag` of a held conversation to next(its value), caches it,
    // and asks the service with `ask`; then runs `changed` and answers true.
    // When the service refuses, the conversation is put back as it was.
    // False when it is not held or no domain is stored.
    using ThreadChange = void (MessageAPI::*)(const QString& domainUuid, const QString& threadId,
                                              std::function<void(bool)> answer,
                                              std::function<void(const AppError&)> failed);
    void changeOnService(const QString& threadId, bool MessageThread::*flag, const std::function<bool(bool was)>& next,
                         ThreadChange ask, std::function<void()> changed, Answer<bool> answer);
    // Refreshes the network status, then runs `next` with whether it is online.
    void whenChecked(std::function<void(bool online)> next);
    // Removes conversations or messages on the service with `remove`; false
    // without a domain, without the right to remove texting, or offline.
    using Removal = void (MessageAPI::*)(const QStringList& ids, const QString& domainUuid,
                                         std::function<void(bool)> answer,
                                         std::function<void(const AppError&)> failed);
    void removeOnService(const QStringList& ids, Removal remove, Answer<bool> answer);
    // Shared gates of the provider and campaign checks: offline the
    // no-network text, without a domain the internal-error text; otherwise
    // `next` with the domain.
    template <class T>
    void checkGates(Answer<T> answer, std::function<void(const QString& domain)> next);
    // Uploads files[index...] one after another, collecting their ids.
    void uploadFrom(const QStringList& files, qsizetype index, QJsonArray ids, const QString& domain,
                    std::function<void(QJsonArray)> done, std::function<void(const AppError&)> failed);
    // Asks `check` about each provider in order and hands `done` the
    // answers; a provider whose check fails is logged and left out.
    using Check = std::function<void(const QString& provider, std::function<void(QJsonObject)> ok,
                                     std::function<void(const AppError&)> failed)>;
    void checkEach(const QStringList& providers, Check check, std::function<void(Objects)> done,
                   Objects results = {}, qsizetype index = 0);
    // Runs `f` on the event loop after the current call has returned, unless
    // the repository is gone by then.
    void later(std::function<void()> f) const;
    // A guard for answers: false once the repository is gone.
    std::weak_ptr<char> alive() const { return alive_; }

    std::shared_ptr<MessageAPI> api_;
    std::shared_ptr<UserDao> userDao_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<MessageDAO> dao_;
    std::shared_ptr<NetworkStatusHandler> network_;
    std::shared_ptr<TokenDao> tokenDao_;
    AccessLookup access_;

    HeldConversations held_;
    QString lastSearchTerm_;
    double scrollPosition_ = 0;
    // The signed-in account's drafts by the domain they were typed in, and
    // the draft session of each domain it showed; both go at sign-out.
    QHash<QString, QHash<QString, ConversationDraft>> drafts_;
    mutable QHash<QString, quint64> draftSessions_;
    mutable quint64 lastDraftSession_ = 0;
    // The service's last unread count, answered while it cannot be asked,
    // and the asks of the count: how many were made, and the latest one
    // answered.
    int lastUnread_ = 0;
    quint64 unreadAsked_ = 0;
    quint64 unreadAnswered_ = 0;
    PublishSubject<ConversationChange> changes_;
    std::shared_ptr<QList<Media>> conversationMedias_ = std::make_shared<QList<Media>>();
    QJsonObject campaignStatus_;
    std::optional<QString> campaignDomain_;  // whose campaign status is held
    Objects providerAuthStatuses_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
