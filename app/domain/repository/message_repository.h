#pragma once

#include "domain/models/destination.h"
#include "domain/models/extension.h"
#include "domain/models/media.h"
#include "domain/models/message.h"
#include "domain/models/message_filter_type.h"
#include "domain/models/message_template_model.h"
#include "domain/models/message_thread.h"
#include "domain/result.h"
#include "utils/rx/subscription.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// How getConversationEntries() loads.
struct ConversationQuery {
    // Asks for the page after the conversations held.
    bool isPaginate = false;
    // A channel filter is sent to the service; the others are not.
    std::optional<MessageFilterType> messageFilterType;
    // Starts the list again.
    bool refresh = false;
    // Only conversations with unread messages.
    bool unread = false;
};

// How getMessagesFromConversation() loads.
struct MessagePageQuery {
    // Only the messages cached on this computer, no request.
    bool fromCache = false;
    // The cursor of older messages: the createdAt text and the id of the
    // oldest message shown.
    std::optional<QString> lastMessageDate;
    std::optional<QString> lastMessageUuid;
};

// What happened to a conversation through the repository.
struct ConversationChange {
    enum class Kind {
        // Its newest messages were fetched: the service counts it read.
        read,
        // A message of the user's reached the service.
        sent,
    };
    Kind kind = Kind::read;
    QString conversationId;
};

// What was typed and picked for a conversation's next message and not sent.
struct ConversationDraft {
    QString text;
    QStringList files;
    bool isEmpty() const { return text.isEmpty() && files.isEmpty(); }
    bool operator==(const ConversationDraft&) const = default;
};

// Conversations and messages for the messaging screens, the home shell and
// the message-number settings: the conversation list (held in memory for the
// process, paged from the service with a cursor, the cached copy offline),
// pins and unread marks, the messages of one conversation, sending with
// attachments, deleting, the channel-provider and campaign checks, new
// conversations, templates and the favourite sending number.
//
// Role gates read the current user's access flags at every call. Every
// answer handed to a callback arrives once, later on the event loop, never
// during the call; failures are ResultErrors (an unreachable service becomes
// the localized no-network text), nothing throws.
//
// Operations after cleanCache() have a default that answers an error (or a
// neutral value), so a test double needs to implement only what its test
// uses; MessageRepositoryLSImpl implements them all.
class MessageRepository {
public:
    template <class T>
    using Answer = std::function<void(Result<T>)>;
    using Threads = QList<MessageThread>;
    using Messages = QList<Message>;
    using Objects = QList<QJsonObject>;

    virtual ~MessageRepository() = default;

    // Sign-out and domain change: forgets the conversation list, the search
    // text, the scroll offset, the last unread count and the campaign status
    // held in memory (the cached copy on disk stays). The drafts stay: each
    // belongs to the domain it was typed in.
    virtual void cleanCache() = 0;
    // Sign-out: forgets the drafts of every domain, with the prepared picture
    // copies they hold, and ends the account's draft sessions.
    virtual void forgetDrafts();

    // --- The conversation list

    // The list held, grown page by page (30 a page). A term that differs
    // (ignoring case) from the last one, or `refresh`, starts it again; a
    // page is loaded when the list is empty, on a new start or with
    // isPaginate, otherwise the list held is answered as it is. Online with
    // the texting role and a domain pages come from the service (a first
    // page without a term is also cached), offline from the cached copy
    // (no filter, no unread); without the texting role nothing is loaded.
    // Conversations already held are not added twice; once a page is
    // appended, pinned conversations come first.
    virtual void getConversationEntries(const QString& term, ConversationQuery query, Answer<Threads> answer);
    // The list held, as it is.
    virtual Threads getConversationEntriesFromCache() const;
    // The term of the last completed load ("" at start and after cleanCache()).
    virtual QString lastSearchTerm() const;
    // The list's scroll offset, kept for the conversations page.
    virtual double scrollPosition() const;
    virtual void setScrollPosition(double offset);
    // Drafts belong to the account and domain they were typed in: the draft
    // session of the domain shown now. Each domain the account shows has its
    // own, which lasts until forgetDrafts() (sign-out).
    virtual quint64 draftSession() const;
    // The draft kept under `key` (a conversation's id or number) in the
    // domain shown now; none when nothing is kept there.
    virtual std::optional<ConversationDraft> draftOf(const QString& key) const;
    // Keeps `draft` under `key` in the domain of the draft session it was
    // read in, whichever domain is shown now; an empty draft forgets what was
    // kept. False, and nothing kept, once that session is over (its account
    // signed out).
    virtual bool keepDraft(const QString& key, const ConversationDraft& draft, quint64 session);

    // The number of conversations with unread messages; 0 without the
    // texting role or a domain. When the service cannot answer, the last
    // count it gave (0 before any). Counts asked one after another are
    // answered in the order asked: an answer that arrives after that of a
    // later ask gives the later count.
    virtual void getCountUnreadThread(std::function<void(int)> done);
    // The older SMS form of a real-time event: nothing is done with it.
    virtual Threads setNewMessageEventFromRealTime(const QJsonObject& event);

    // Pins or unpins a held conversation, on the service too, and moves it:
    // a pinned one to the end of the pinned ones, an unpinned one to the
    // head of the others. False without a domain or when no held
    // conversation has that id; an error when the service (or the cache)
    // refused, the conversation then left as it was.
    virtual void pinUnpinMessageThread(const QString& threadId, Answer<bool> answer);
    // Marks a held conversation unread, on the service too; the same
    // outcomes.
    virtual void markAsUnread(const QString& threadId, Answer<bool> answer);
    // False without a domain, without the remove-texting role, or offline.
    virtual void deleteThread(const QStringList& threadIds, Answer<bool> answer);

    // --- Messages

    // A page of a conversation's messages, newest first; the attachments of
    // a non-empty page replace conversationMedias()' content. Empty without
    // the texting role or a domain.
    virtual void getMessagesFromConversation(const QString& conversationId, MessagePageQuery query,
                                             Answer<Messages> answer);
    // The attachments of the last non-empty page loaded. The photo viewer
    // narrows this very list in place.
    virtual std::shared_ptr<QList<Media>> conversationMedias();

    // The message shown at once while it is sent: a new id, "outbound",
    // "local_sending", one local attachment per file. An error with the
    // internal-error text without the texting role.
    virtual Result<Message> sendMessageSmsLocal(const QString& channel, const QStringList& files,
                                                const QString& messageText);
    // Uploads the files, then sends the message; the answer is the sent
    // message's id (none when the service names none, and without the
    // texting role or a domain, when nothing is sent). When an upload or the
    // send fails the answer is that error and nothing is sent: the files and
    // the text are left as they are, and the same call can be made again.
    virtual void sendMessageSms(const QString& channel, const QString& conversationUuid,
                                const QString& localNumberUuid, const QStringList& files,
                                const QString& messageUuid, const QString& messageText,
                                Answer<std::optional<QString>> answer);
    // False without a domain, without the remove-texting role, or offline.
    virtual void deleteMessage(const QStringList& messageIds, Answer<bool> answer);

    // Each change to a conversation from now on (read, a message sent),
    // once it happened; until the subscription is cancelled.
    virtual Subscription listenConversationChanges(std::function<void(const ConversationChange&)> listener);

    // --- Channel providers and the texting campaign

    // For each provider, the service's time-out check ({"provider",
    // "isTimeOutReached", "isOPTStoped"}); a provider whose check fails is
    // left out. Offline: the no-network text.
    virtual void checkProviderTimeOut(const QString& conversationId, const QStringList& providers,
                                      Answer<Objects> answer);
    // The sign-in status of each of "facebook_messenger", "instagram" and
    // "whatsapp" ({"provider", "authenticated"}).
    virtual void checkProviderAuthStatus(Answer<Objects> answer);
    // The campaign status of the current domain ({"can_send_messages",
    // "campaign_status"}), asked once and then kept until cleanCache().
    virtual void checkCampaignApprovalStatus(Answer<QJsonObject> answer);

    // --- New conversations, templates, the favourite number

    // The uuid of the conversation with that external number (the one of
    // `localNumberUuid` first), created when there is none; none without a
    // domain or on any failure.
    virtual void createNewConversation(const QString& externalName, const QString& externalPhoneNumber,
                                       const QString& localNumberUuid,
                                       std::function<void(std::optional<QString>)> done);
    // The domain's templates, each marked whether it fits the message length
    // limit; empty offline.
    virtual void getMessageTemplates(Answer<QList<MessageTemplateModel>> answer);
    // Saves the user's profile with `favourite` as the favourite of the
    // message numbers; false without a stored user.
    virtual void changeFavoriteNumber(const Destination& favourite, const QList<Destination>& destinations,
                                      const QList<std::optional<Extension>>& extensions, Answer<bool> answer);

protected:
    // The error of an operation a test double leaves out.
    static AppError notProvided(const char* operation);
};
