/*
 * Runs conversations, messages, drafts, provider checks and the texting campaign on the messaging
 * service, with a cached copy in the dao for reading offline. A call usually looks at texting
 * access, the stored domain or the network first, then asks the api and ends in a callback, in
 * most cases with a Result. held_ is the conversation list the calls share: loads append to it,
 * pin and unread changes edit it, and cleanCache() restarts it. Answers known without asking the
 * api are mostly posted through later(), and api callbacks check a weak guard before they touch
 * the repository.
 */
#include "data/repositories_impl/message_repository_ls_impl.h"

#include "access/access_manager.h"
#include "access/registry_access.h"
#include "data/api/message_api.h"
#include "data/converters/call_converter.h"
#include "data/converters/json_fields.h"
#include "data/converters/json_text_values.h"
#include "data/dao/message_dao.h"
#include "data/dao/token_dao.h"
#include "data/dao/user_dao.h"
#include "data/network/network_status_handler.h"
#include "domain/exceptions/type_error.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/app_utils.h"
#include "utils/image_util.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QTimer>
#include <QUuid>


using Threads = MessageRepository::Threads;
using Messages = MessageRepository::Messages;
using Objects = MessageRepository::Objects;

namespace {

// Read from stringsBase at the moment of the error and not kept, so a replaced stringsBase takes
// effect with the next message.
QString internalErrorText()
{
    return CustomLocalizationsDelegate::stringsBase->internalServerError();
}

QString noNetworkText()
{
    return CustomLocalizationsDelegate::stringsBase->notNetworkConnect();
}

// WithoutBraces gives the plain 36-character form; the default of toString() would add curly
// braces around it.
QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString utcNowText()
{
    return JsonTextValues::isoText(QDateTime::currentDateTimeUtc());
}

} // namespace

// An empty access lookup is replaced by registryAccessManager, so hasTexting() and
// canRemoveTexting() can call access_ without testing it first.
MessageRepositoryLSImpl::MessageRepositoryLSImpl(std::shared_ptr<MessageAPI> api, std::shared_ptr<UserDao> userDao,
                                                 std::shared_ptr<Logger> logger, std::shared_ptr<MessageDAO> dao,
                                                 std::shared_ptr<NetworkStatusHandler> network,
                                                 std::shared_ptr<TokenDao> tokenDao, AccessLookup access)
    : api_(std::move(api)),
      userDao_(std::move(userDao)),
      logger_(std::move(logger)),
      dao_(std::move(dao)),
      network_(std::move(network)),
      tokenDao_(std::move(tokenDao)),
      access_(access ? std::move(access) : AccessLookup(&registryAccessManager))
{
}

// The providers checkProviderAuthStatus() asks about, in this order. The names are those
// channelProvider() gives, hence facebook_messenger and not facebook. The list is built on first
// use and then shared, which is why a reference can be returned.
const QStringList& MessageRepositoryLSImpl::providers()
{
    static const QStringList list{QStringLiteral("facebook_messenger"), QStringLiteral("instagram"),
                                  QStringLiteral("whatsapp")};
    return list;
}

// Matching is case-sensitive: "sms" gives sms and "whatsapp" gives dm, but "SMS" gives a null
// string, as does an unknown channel.
QString MessageRepositoryLSImpl::channelType(const QString& channel)
{
    if (channel == QLatin1String("sms")) return QStringLiteral("sms");
    if (channel == QLatin1String("facebook") || channel == QLatin1String("instagram")
        || channel == QLatin1String("whatsapp") || channel == QLatin1String("livechat"))
        return QStringLiteral("dm");
    return QString();
}

// Goes with channelType(), since sendMessageSms() puts both values in one request: "facebook"
// gives dm with facebook_messenger, "livechat" gives dm with livechat. A channel added to one of
// the two methods needs its entry in the other.
QString MessageRepositoryLSImpl::channelProvider(const QString& channel)
{
    if (channel == QLatin1String("sms")) return QStringLiteral("bandwidth");
    if (channel == QLatin1String("facebook")) return QStringLiteral("facebook_messenger");
    if (channel == QLatin1String("instagram") || channel == QLatin1String("whatsapp")
        || channel == QLatin1String("livechat"))
        return channel;
    return QString();
}

// --- Helpers

bool MessageRepositoryLSImpl::hasTexting() const
{
    // The manager is looked up for each question, and the local shared_ptr keeps it alive until
    // the question is answered. Having no manager counts as having no access.
    const std::shared_ptr<AccessManager> access = access_();
    return access && access->hasTextingAccess();
}

bool MessageRepositoryLSImpl::canRemoveTexting() const
{
    const std::shared_ptr<AccessManager> access = access_();
    return access && access->canRemoveTexting();
}

// An empty domain counts as none, so a caller that gets a value can put it into a request as it
// is.
std::optional<QString> MessageRepositoryLSImpl::currentDomain() const
{
    std::optional<QString> domain = userDao_->getCurrentDomain();
    if (domain && domain->isEmpty()) return std::nullopt;
    return domain;
}

// Writes the whole held list and not just the page added last. A failure is logged and goes no
// further, because the load that called this still has its answer to give.
void MessageRepositoryLSImpl::writeCache()
{
    try {
        dao_->insertConversations(held_.threads());
    } catch (...) {
        logException(AppError::current());
    }
}

// Refreshes the connectivity state and then tells `next` whether the device is online. If the
// repository is gone by then, `next` is not called, so the caller gets no answer at all.
void MessageRepositoryLSImpl::whenChecked(std::function<void(bool online)> next)
{
    std::weak_ptr<char> guard = alive();
    network_->initConnectivity([this, guard, next] {
        if (guard.lock()) next(network_->isOnline());
    });
}

// Calls `next` with the domain once the device is online and a domain is stored; otherwise it
// answers with an error itself. `next` takes over the duty to answer. It must not throw after it
// has answered, because an exception from it is turned into an answer here as well.
template <class T>
void MessageRepositoryLSImpl::checkGates(Answer<T> answer, std::function<void(const QString& domain)> next)
{
    whenChecked([this, answer, next](bool online) {
        try {
            if (!online) {
                answer(Result<T>::error(noNetworkText()));
                return;
            }
            const std::optional<QString> domain = currentDomain();
            if (!domain) {
                answer(Result<T>::error(internalErrorText()));
                return;
            }
            next(*domain);
        } catch (...) {
            logException(AppError::current());
            answer(Result<T>::error(internalErrorText()));
        }
    });
}

// Posts f with a zero timer to the event loop of the calling thread, so the method that calls this
// returns before its answer arrives. The weak guard drops f when the repository is destroyed in
// between.
void MessageRepositoryLSImpl::later(std::function<void()> f) const
{
    QTimer::singleShot(0, [guard = std::weak_ptr<char>(alive_), f = std::move(f)] {
        if (guard.lock()) f();
    });
}

// --- The conversation list

void MessageRepositoryLSImpl::cleanCache()
{
    lastSearchTerm_.clear();
    // Restarting also raises the list's generation, so a load still on its way gets to answer but
    // can't add its old page to the new list.
    held_.restart();
    scrollPosition_ = 0;
    // The drafts stay, each with the domain it was typed in: a domain change
    // hides them until the user returns; a sign-out forgets them.
    lastUnread_ = 0;
    // Counts asked before are of the account (or domain) left.
    unreadAnswered_ = unreadAsked_;
    // The campaign belongs to the domain (and the account) left.
    campaignStatus_ = QJsonObject();
    campaignDomain_.reset();
}

void MessageRepositoryLSImpl::forgetDrafts()
{
    // The drafts belong to the account leaving, and so do the prepared
    // copies they hold; a screen still open keeps none of it.
    for (const QHash<QString, ConversationDraft>& domain : std::as_const(drafts_))
        for (const ConversationDraft& draft : domain)
            for (const QString& file : draft.files) ImageUtil::removePrepared(file);
    // The loop above needs the file paths, so the drafts are cleared after it. With the sessions
    // cleared too, keepDraft() refuses drafts from screens opened before this call.
    drafts_.clear();
    draftSessions_.clear();
}

// Gives the number that stands for the current draft domain, assigning the next one when the
// domain has none. forgetDrafts() empties the table but leaves the counter running: a screen that
// still holds 3 can't match a domain that is given 4 afterwards.
quint64 MessageRepositoryLSImpl::draftSession() const
{
    const QString domain = draftDomain();
    const auto it = draftSessions_.constFind(domain);
    if (it != draftSessions_.constEnd()) return *it;
    const quint64 session = ++lastDraftSession_;
    draftSessions_.insert(domain, session);
    return session;
}

// Looks just in the domain current at the moment of the call. A draft kept under another domain
// stays stored but is not returned.
std::optional<ConversationDraft> MessageRepositoryLSImpl::draftOf(const QString& key) const
{
    const auto domain = drafts_.constFind(draftDomain());
    if (domain == drafts_.constEnd()) return std::nullopt;
    const auto it = domain->constFind(key);
    if (it == domain->constEnd()) return std::nullopt;
    return *it;
}

// Stores a draft, or removes the stored one when the draft is empty. The domain is found through
// the session number from draftSession(), so a draft saved after a domain change still lands in
// the domain it was opened in. Returns false and stores nothing when the key is empty or the
// session is not known.
bool MessageRepositoryLSImpl::keepDraft(const QString& key, const ConversationDraft& draft, quint64 session)
{
    if (key.isEmpty()) return false;
    // Kept in the domain it was read in, shown now or not.
    for (auto it = draftSessions_.constBegin(); it != draftSessions_.constEnd(); ++it) {
        if (it.value() != session) continue;
        QHash<QString, ConversationDraft>& domain = drafts_[it.key()];
        if (draft.isEmpty()) domain.remove(key);
        else domain.insert(key, draft);
        // operator[] above creates the inner table when it is missing, so an empty one is dropped
        // again here. `domain` refers into drafts_ and must not be used after this removal.
        if (domain.isEmpty()) drafts_.remove(it.key());
        return true;
    }
    return false;
}

// Answers with the whole list held so far, not just with the page loaded. A refresh or another
// search term starts the list again, and isPaginate asks for what follows the last conversation
// held. A call with none of these is answered from memory when the list isn't empty.
void MessageRepositoryLSImpl::getConversationEntries(const QString& term, ConversationQuery query,
                                                     Answer<Threads> answer)
{
    auto fail = [this, answer](const AppError& error) { answer(failure<Threads>(error)); };
    try {
        // Letter case is ignored: after a load for "Ann", the term "ann" goes on with the same
        // list, while "Anna" starts a new one.
        const bool fresh = query.refresh || term.compare(lastSearchTerm_, Qt::CaseInsensitive) != 0;
        if (fresh) held_.restart();
        const quint64 generation = held_.generation();
        // Ends a load with its page (fromCache: read from the cached copy).
        auto finish = [this, term, generation, answer](const Threads& page, bool fromCache) {
            // A page asked for before the list was started again belongs to
            // another load: it is not added to this one.
            if (generation == held_.generation()) {
                held_.append(page);
                // Search results are not written, so they don't replace the cached conversations,
                // and a page that was read from the cache needs no writing back.
                if (!fromCache && term.isEmpty()) writeCache();
                // Set just for a page that belongs to the current list, so a late answer to an
                // older search can't bring its term back.
                lastSearchTerm_ = term;
            }
            answer(Result<Threads>::success(held_.threads()));
        };

        // The empty page makes append() do nothing, and passing true for fromCache avoids a
        // needless write. What is left of finish is the answer with the held list.
        if (!held_.isEmpty() && !fresh && !query.isPaginate) {
            later([finish] { finish({}, true); });
            return;
        }
        if (!hasTexting()) {
            later([finish] { finish({}, false); });
            return;
        }
        whenChecked([this, term, query, finish, fail](bool online) {
            try {
                if (!online) {
                    finish(dao_->getConversation(term), true);
                    return;
                }
                const std::optional<QString> domain = currentDomain();
                if (!domain) {
                    finish({}, false);
                    return;
                }
                // The cursor marks where the next page starts: the last held conversation, by its
                // id and its date in both precisions. It stays absent while the list is empty, as
                // after a restart.
                std::optional<ConversationCursor> cursor;
                if (!held_.isEmpty()) {
                    const MessageThread& last = held_.threads().last();
                    cursor = ConversationCursor{last.id.value_or(QString()), last.lastMessageDate,
                                                last.lastMessageDateMicroseconds};
                }
                std::weak_ptr<char> guard = alive();
                api_->getConversationEntries(
                    *domain, kConversationsPerPage, term, cursor, query.unread, query.messageFilterType,
                    [guard, finish](const Threads& page) {
                        if (guard.lock()) finish(page, false);
                    },
                    [guard, fail](const AppError& error) {
                        if (guard.lock()) fail(error);
                    });
            } catch (...) {
                fail(AppError::current());
            }
        });
    } catch (...) {
        // The error is taken while the exception is still being handled. The posted lambda runs
        // after this handler has ended, so it needs a copy.
        const AppError error = AppError::current();
        later([fail, error] { fail(error); });
    }
}

// Without texting access or a domain the count is 0. When the request fails, the caller gets the
// last known count instead, and the error is logged.
void MessageRepositoryLSImpl::getCountUnreadThread(std::function<void(int)> done)
{
    try {
        const std::optional<QString> domain = hasTexting() ? currentDomain() : std::nullopt;
        if (!domain) {
            later([done] { done(0); });
            return;
        }
        std::weak_ptr<char> guard = alive();
        // Numbers the requests so that a late answer can be recognised. If asks 5 and 6 are out
        // and 6 answers first with 2, unreadAnswered_ becomes 6; when 5 then arrives with a total
        // of 3, the test 5 > 6 fails and its caller is given 2 as well.
        const quint64 asked = ++unreadAsked_;
        api_->getTotalUnread(
            *domain,
            [this, guard, done, asked](int total) {
                if (!guard.lock()) return;
                // An answer overtaken by that of a later ask is older news.
                if (asked > unreadAnswered_) {
                    unreadAnswered_ = asked;
                    lastUnread_ = total;
                }
                done(lastUnread_);
            },
            [this, guard, done](const AppError& error) {
                if (!guard.lock()) return;
                logException(error);
                // Not answered is not read: the last count stays.
                done(lastUnread_);
            });
    } catch (...) {
        logException(AppError::current());
        later([this, done] { done(lastUnread_); });
    }
}

Threads MessageRepositoryLSImpl::setNewMessageEventFromRealTime(const QJsonObject&)
{
    return {};
}

// Toggles the pin through changeOnService(), which changes the flag at once. The conversation
// moves to its new place in the list after the service has confirmed.
void MessageRepositoryLSImpl::pinUnpinMessageThread(const QString& threadId, Answer<bool> answer)
{
    changeOnService(
        threadId, &MessageThread::isPinned, [](bool was) { return !was; }, &MessageAPI::pinMessageThread,
        [this, threadId] {
            // The index is looked up again, because a load or a restart may have moved or dropped
            // the conversation while the service was answering.
            const qsizetype at = held_.indexOf(threadId);
            if (at >= 0) held_.placeAfterPinChange(at);
        },
        std::move(answer));
}

// The flag is set whatever it was before. No follow-up step is passed, since the order of the list
// doesn't depend on this flag.
void MessageRepositoryLSImpl::markAsUnread(const QString& threadId, Answer<bool> answer)
{
    changeOnService(
        threadId, &MessageThread::markedUnread, [](bool) { return true; }, &MessageAPI::markMessageThreadAsUnread,
        nullptr, std::move(answer));
}

// Changes one flag of a held conversation in the list and the cache first, then asks the service,
// and puts both back when the request fails. `flag` picks the field, `next` works out its new
// value from the old one, `ask` is the api method, and `changed` may be empty and runs after
// success. A missing domain or a conversation that isn't held is answered with success(false),
// without a request.
void MessageRepositoryLSImpl::changeOnService(const QString& threadId, bool MessageThread::*flag,
                                              const std::function<bool(bool was)>& next, ThreadChange ask,
                                              std::function<void()> changed, Answer<bool> answer)
{
    try {
        const std::optional<QString> domain = currentDomain();
        const qsizetype index = domain ? held_.indexOf(threadId) : -1;
        if (index < 0) {
            later([answer] { answer(Result<bool>::success(false)); });
            return;
        }
        // undo restores this value instead of inverting the flag. When a conversation already
        // marked unread is marked again, `was` is true, and a failed request has to leave it true.
        const bool was = held_.at(index).*flag;
        held_.at(index).*flag = next(was);
        // Puts the conversation back as it was (when it is still held), in
        // the list and in the cache.
        auto undo = [this, threadId, flag, was] {
            const qsizetype at = held_.indexOf(threadId);
            if (at < 0) return;
            held_.at(at).*flag = was;
            try {
                dao_->updateMessageThread(held_.at(at));
            } catch (...) {
                logException(AppError::current());
            }
        };
        // If the cache can't be written, the service is not asked: the flag goes back to its old
        // value and the failure is answered.
        try {
            dao_->updateMessageThread(held_.at(index));
        } catch (...) {
            const AppError error = AppError::current();
            undo();
            later([this, answer, error] { answer(failure<bool>(error)); });
            return;
        }
        std::weak_ptr<char> guard = alive();
        ((*api_).*ask)(
            *domain, threadId,
            [guard, changed, answer](bool) {
                if (!guard.lock()) return;
                if (changed) changed();
                answer(Result<bool>::success(true));
            },
            [this, guard, undo, answer](const AppError& error) {
                if (!guard.lock()) return;
                // Not changed on the service: the list shows it as it is there.
                undo();
                answer(failure<bool>(error));
            });
    } catch (...) {
        const AppError error = AppError::current();
        later([this, answer, error] { answer(failure<bool>(error)); });
    }
}

// held_ and the cache are left alone by this call, so the removed conversations stay in the held
// list until a load with refresh starts it again.
void MessageRepositoryLSImpl::deleteThread(const QStringList& threadIds, Answer<bool> answer)
{
    removeOnService(threadIds, &MessageAPI::deleteThread, std::move(answer));
}

// Shared by deleteThread() and deleteMessage(), which pass the api method to call. A missing
// domain, no right to remove or no network gives success(false), and otherwise the service's own
// yes or no is passed on. An error result stands for a failed request or an exception, so callers
// have to look at both the result and its value.
void MessageRepositoryLSImpl::removeOnService(const QStringList& ids, Removal remove, Answer<bool> answer)
{
    try {
        const std::optional<QString> domain = currentDomain();
        if (!domain || !canRemoveTexting()) {
            later([answer] { answer(Result<bool>::success(false)); });
            return;
        }
        whenChecked([this, domain, ids, remove, answer](bool online) {
            if (!online) {
                answer(Result<bool>::success(false));
                return;
            }
            std::weak_ptr<char> guard = alive();
            ((*api_).*remove)(
                ids, *domain,
                [guard, answer](bool deleted) {
                    if (guard.lock()) answer(Result<bool>::success(deleted));
                },
                [this, guard, answer](const AppError& error) {
                    if (guard.lock()) answer(failure<bool>(error));
                });
        });
    } catch (...) {
        const AppError error = AppError::current();
        later([this, answer, error] { answer(failure<bool>(error)); });
    }
}

// --- Messages

void MessageRepositoryLSImpl::getMessagesFromConversation(const QString& conversationId, MessagePageQuery query,
                                                          Answer<Messages> answer)
{
    std::weak_ptr<char> guard = alive();
    // Puts the attachments of the page just loaded, in message order, in place of the earlier
    // ones. The list is cleared in place, so whoever shares the pointer sees the new contents. It
    // isn't called for an empty page, which leaves the earlier attachments there.
    auto keepMedias = [this](const Messages& page) {
        conversationMedias_->clear();
        for (const Message& m : page)
            if (m.medias) conversationMedias_->append(*m.medias);
    };
    auto fail = [this, guard, answer](const AppError& error) {
        if (guard.lock()) answer(failure<Messages>(error));
    };
    try {
        // Reading the cached messages needs neither texting access nor a domain; both are asked
        // for just before going to the service.
        if (query.fromCache) {
            dao_->getMessages(
                conversationId,
                [guard, keepMedias, answer](const Messages& cached) {
                    if (!guard.lock()) return;
                    if (!cached.isEmpty()) keepMedias(cached);
                    answer(Result<Messages>::success(cached));
                },
                fail);
            return;
        }
        const std::optional<QString> domain = hasTexting() ? currentDomain() : std::nullopt;
        if (!domain) {
            later([answer] { answer(Result<Messages>::success({})); });
            return;
        }
        // The newest page fetched marks the conversation read on the service.
        const bool newest = !query.lastMessageDate && !query.lastMessageUuid;
        api_->getMessagesFromConversation(
            *domain, conversationId, kMessagesPerPage, query.lastMessageDate, query.lastMessageUuid,
            [this, guard, keepMedias, answer, newest, conversationId](const Messages& page) {
                if (!guard.lock()) return;
                if (!page.isEmpty()) keepMedias(page);
                answer(Result<Messages>::success(page));
                // The answer callback may have destroyed the repository, so the guard is tested
                // again before changes_ is touched. A page asked for with a date or a message id
                // reports no read.
                if (newest && guard.lock()) changes_.add({ConversationChange::Kind::read, conversationId});
            },
            fail);
    } catch (...) {
        const AppError error = AppError::current();
        later([fail, error] { fail(error); });
    }
}

// Builds an outgoing message with a new id and the status local_sending; nothing is sent or stored
// here. The attachments refer to the local files, with their types taken from the file extensions.
// The result is returned directly, because there is nothing to wait for.
Result<Message> MessageRepositoryLSImpl::sendMessageSmsLocal(const QString& channel, const QStringList& files,
                                                             const QString& messageText)
{
    try {
        if (!hasTexting()) return Result<Message>::error(internalErrorText());
        Message message;
        message.id = newUuid();
        message.direction = QStringLiteral("outbound");
        message.status = QStringLiteral("local_sending");
        message.messageText = messageText;
        message.channel = channel;
        message.scheduled = false;
        message.clientDate = QDateTime::currentDateTimeUtc();
        QList<Media> medias;
        for (const QString& file : files)
            medias.append(Media{newUuid(), AppUtils::getMimeTypeByExtension(file), file, true});
        message.medias = medias;
        return Result<Message>::success(message);
    } catch (...) {
        return failure<Message>(AppError::current());
    }
}

// Uploads the files one after another, calling itself with index + 1 after each success, so the
// ids keep the order of the files. For two files the calls run with index 0, 1 and 2, and the last
// one hands both ids to `done`. Without files `done` gets an empty array at once. The first
// failure ends the chain through `failed`.
void MessageRepositoryLSImpl::uploadFrom(const QStringList& files, qsizetype index, QJsonArray ids,
                                         const QString& domain, std::function<void(QJsonArray)> done,
                                         std::function<void(const AppError&)> failed)
{
    if (index >= files.size()) {
        done(ids);
        return;
    }
    std::weak_ptr<char> guard = alive();
    api_->uploadMedia(
        files.at(index), domain,
        [this, guard, files, index, ids, domain, done, failed](const QJsonObject& uploaded) mutable {
            if (!guard.lock()) return;
            try {
                // Without its id the attachment could not be sent with the message.
                ids.append(JsonFields::requiredText(uploaded, QStringLiteral("id")));
            } catch (...) {
                failed(AppError::current());
                return;
            }
            uploadFrom(files, index + 1, ids, domain, done, failed);
        },
        [guard, failed](const AppError& error) {
            if (guard.lock()) failed(error);
        });
}

// Uploads the files, sends the message with the ids they were given, and answers with the id from
// the service's reply. Without texting access or a domain nothing is sent, and the answer is a
// success without an id.
void MessageRepositoryLSImpl::sendMessageSms(const QString& channel, const QString& conversationUuid,
                                             const QString& localNumberUuid, const QStringList& files,
                                             const QString& messageUuid, const QString& messageText,
                                             Answer<std::optional<QString>> answer)
{
    using SentId = std::optional<QString>;
    std::weak_ptr<char> guard = alive();
    auto fail = [this, guard, answer](const AppError& error) {
        if (guard.lock()) answer(failure<SentId>(error));
    };
    try {
        const std::optional<QString> domain = hasTexting() ? currentDomain() : std::nullopt;
        if (!domain) {
            later([answer] { answer(Result<SentId>::success(std::nullopt)); });
            return;
        }
        // Every attachment is uploaded before anything is sent: a message
        // never leaves without one of its attachments.
        uploadFrom(
            files, 0, QJsonArray(), *domain,
            [this, guard, channel, conversationUuid, localNumberUuid, messageUuid, messageText, domain, answer,
             fail](const QJsonArray& mediaIds) {
                // Built after the last upload, so messageDate and createdAt carry the time of
                // sending and not the time the uploads began.
                const QJsonObject body{
                    {QStringLiteral("domainUuid"), *domain},
                    {QStringLiteral("messageUuid"), messageUuid},
                    {QStringLiteral("conversationUuid"), conversationUuid},
                    {QStringLiteral("type"), channelType(channel)},
                    {QStringLiteral("provider"), channelProvider(channel)},
                    {QStringLiteral("messageText"), messageText},
                    {QStringLiteral("messageDate"), utcNowText()},
                    {QStringLiteral("createdAt"), utcNowText()},
                    {QStringLiteral("scheduled"), false},
                    {QStringLiteral("scheduledSendDate"), QJsonValue::Null},
                    {QStringLiteral("medias"), mediaIds},
                    {QStringLiteral("localNumberUuid"), localNumberUuid},
                    {QStringLiteral("templateId"), QJsonValue::Null},
                    {QStringLiteral("templateName"), QJsonValue::Null},
                    {QStringLiteral("templatePaceHolders"), QJsonValue::Null},
                    {QStringLiteral("replyToMessageId"), QJsonValue::Null},
                    {QStringLiteral("replyToMessageType"), QStringLiteral("sms")},
                };
                api_->sendMessageSms(
                    body,
                    [this, guard, answer, conversationUuid](const QJsonObject& sent) {
                        if (!guard.lock()) return;
                        const QJsonValue id = sent.value(QStringLiteral("id"));
                        // A reply whose id is missing or not a text still counts as sent; the
                        // answer is then a success without an id.
                        answer(Result<SentId>::success(id.isString() ? SentId(id.toString()) : std::nullopt));
                        // Reported after the answer, which may have ended the repository, hence
                        // the second look at the guard.
                        if (guard.lock()) changes_.add({ConversationChange::Kind::sent, conversationUuid});
                    },
                    fail);
            },
            fail);
    } catch (...) {
        const AppError error = AppError::current();
        later([fail, error] { fail(error); });
    }
}

void MessageRepositoryLSImpl::deleteMessage(const QStringList& messageIds, Answer<bool> answer)
{
    removeOnService(messageIds, &MessageAPI::deleteMessage, std::move(answer));
}

// --- Channel providers and the texting campaign

void MessageRepositoryLSImpl::checkProviderTimeOut(const QString& conversationId, const QStringList& providers,
                                                   Answer<Objects> answer)
{
    // checkGates() demands a stored domain, but the request itself goes by conversation and
    // provider, so the domain is not used here.
    checkGates<Objects>(answer, [this, conversationId, providers, answer](const QString&) {
        checkEach(
            providers,
            [this, conversationId](const QString& provider, std::function<void(QJsonObject)> ok,
                                   std::function<void(const AppError&)> failed) {
                api_->checkProviderTimeOut(
                    conversationId, provider,
                    [provider, ok](QJsonObject check) {
                        // checkEach() leaves failed providers out, so a position in the results
                        // doesn't tell which provider it is for. An entry that doesn't name its
                        // provider therefore gets the name here.
                        if (!check.contains(QStringLiteral("provider")))
                            check.insert(QStringLiteral("provider"), provider);
                        ok(check);
                    },
                    failed);
            },
            [answer](const Objects& checks) { answer(Result<Objects>::success(checks)); });
    });
}

void MessageRepositoryLSImpl::checkProviderAuthStatus(Answer<Objects> answer)
{
    checkGates<Objects>(answer, [this, answer](const QString& domain) {
        // Emptied before the first request, so that statuses from an earlier check don't pass for
        // current ones while this one runs. The list is filled again in one step, after the last
        // provider.
        providerAuthStatuses_.clear();
        checkEach(
            providers(),
            [this, domain](const QString& provider, std::function<void(QJsonObject)> ok,
                           std::function<void(const AppError&)> failed) {
                api_->checkProviderAuthStatus(domain, provider, ok, failed);
            },
            [this, answer](const Objects& statuses) {
                providerAuthStatuses_ = statuses;
                answer(Result<Objects>::success(providerAuthStatuses_));
            });
    });
}

// Asks the providers one at a time and carries the results from step to step. If the second of
// three providers fails, `done` gets two results, the first and the third, in that order. An empty
// list of providers goes straight to `done`. `check` has to call one of its two callbacks, once:
// with no call the chain stops, and with two it runs on twice.
void MessageRepositoryLSImpl::checkEach(const QStringList& providers, Check check, std::function<void(Objects)> done,
                                        Objects results, qsizetype index)
{
    if (index >= providers.size()) {
        done(results);
        return;
    }
    std::weak_ptr<char> guard = alive();
    // The guard is tested in here before `this` is used. That also covers the success callback
    // below, which has no test of its own.
    auto next = [this, guard, providers, check, done, index](Objects so) {
        if (guard.lock()) checkEach(providers, check, done, std::move(so), index + 1);
    };
    check(
        providers.at(index),
        [next, results](const QJsonObject& answer) mutable {
            results.append(answer);
            next(results);
        },
        [this, guard, next, results](const AppError& error) {
            if (!guard.lock()) return;
            logException(error);  // this provider is left out
            next(results);
        });
}

// Answers from the kept status when it isn't empty and belongs to the current domain; otherwise it
// asks the service through checkGates(). A failed request is logged, answered with a general error
// text, and leaves the kept status as it was.
void MessageRepositoryLSImpl::checkCampaignApprovalStatus(Answer<QJsonObject> answer)
{
    try {
        // Kept for the domain it was asked for; another domain asks again.
        if (!campaignStatus_.isEmpty() && campaignDomain_ && campaignDomain_ == currentDomain()) {
            // Copied because cleanCache() may empty campaignStatus_ before the posted answer runs.
            const QJsonObject kept = campaignStatus_;
            later([answer, kept] { answer(Result<QJsonObject>::success(kept)); });
            return;
        }
    } catch (...) {
        logException(AppError::current());
        later([answer] { answer(Result<QJsonObject>::error(internalErrorText())); });
        return;
    }
    checkGates<QJsonObject>(answer, [this, answer](const QString& domain) {
        std::weak_ptr<char> guard = alive();
        api_->checkCampaignApprovalStatus(
            domain,
            [this, guard, domain, answer](const QJsonObject& status) {
                if (!guard.lock()) return;
                // An empty answer is kept too, so the next call asks again.
                campaignStatus_ = status;
                // Stores the domain the request was made for, which may no longer be the current
                // one when the reply arrives. The test at the top of the method then doesn't
                // match, and the next call asks again.
                campaignDomain_ = domain;
                answer(Result<QJsonObject>::success(status));
            },
            [this, guard, answer](const AppError& error) {
                if (!guard.lock()) return;
                logException(error);
                answer(Result<QJsonObject>::error(internalErrorText()));
            });
    });
}

// --- New conversations, templates, the favourite number

void MessageRepositoryLSImpl::createNewConversation(const QString& externalName, const QString& externalPhoneNumber,
                                                    const QString& localNumberUuid,
                                                    std::function<void(std::optional<QString>)> done)
{
    // Looks for a conversation with the external number first and asks the service to create one
    // just when none is found. `done` gets the conversation's id, or no value when there is no
    // domain, the reply has no id or something fails.
    std::weak_ptr<char> guard = alive();
    // Handed to the api as a failure callback and also called from the catch blocks, so it tests
    // the guard itself before it logs.
    auto nothing = [this, guard, done](const AppError& error) {
        if (!guard.lock()) return;
        logException(error);
        done(std::nullopt);
    };
    try {
        const std::optional<QString> domain = currentDomain();
        if (!domain) {
            later([done] { done(std::nullopt); });
            return;
        }
        api_->getConversationsByExternalNumber(
            *domain, externalPhoneNumber,
            [this, guard, domain, externalName, externalPhoneNumber, localNumberUuid, done,
             nothing](const QList<QJsonObject>& entries) {
                if (!guard.lock()) return;
                try {
                    // A conversation on the chosen local number comes first, then the first entry
                    // that has a conversation. With entries n1 holding A and n2 holding B, the
                    // local number n2 gives B; n3 matches neither, so the second loop gives A.
                    std::optional<QString> found;
                    for (const QJsonObject& entry : entries) {
                        const std::optional<QString> conversation =
                            JsonFields::optionalText(entry, QStringLiteral("conversation"));
                        if (conversation && entry.value(QStringLiteral("id")) == QJsonValue(localNumberUuid)) {
                            found = conversation;
                            break;
                        }
                    }
                    for (qsizetype i = 0; !found && i < entries.size(); ++i)
                        found = JsonFields::optionalText(entries.at(i), QStringLiteral("conversation"));
                    if (found) {
                        done(found);
                        return;
                    }
                    api_->createNewConversation(
                        *domain, QStringLiteral("bandwidth"), externalName, externalPhoneNumber, localNumberUuid,
                        [guard, done, nothing](const QJsonObject& created) {
                            if (!guard.lock()) return;
                            try {
                                done(created.isEmpty()
                                         ? std::nullopt
                                         : JsonFields::optionalText(created, QStringLiteral("id")));
                            } catch (...) {
                                nothing(AppError::current());
                            }
                        },
                        nothing);
                } catch (...) {
                    nothing(AppError::current());
                }
            },
            nothing);
    } catch (...) {
        const AppError error = AppError::current();
        later([nothing, error] { nothing(error); });
    }
}

// Being offline gives an empty list as a success. Templates from the service are returned with
// `fits` worked out against the stored message length.
void MessageRepositoryLSImpl::getMessageTemplates(Answer<QList<MessageTemplateModel>> answer)
{
    using Templates = QList<MessageTemplateModel>;
    whenChecked([this, answer](bool online) {
        if (!online) {
            answer(Result<Templates>::success({}));
            return;
        }
        std::weak_ptr<char> guard = alive();
        api_->getMessageTemplates(
            [this, guard, answer](Templates templates) {
                if (!guard.lock()) return;
                try {
                    const int limit = tokenDao_->getMsgLength();
                    // The limit itself still fits: with a limit of 160, a text of 160 passes and
                    // one of 161 doesn't. size() counts UTF-16 units, so many emoji count as two.
                    for (MessageTemplateModel& t : templates) t.fits = t.messageText.size() <= limit;
                    answer(Result<Templates>::success(templates));
                } catch (...) {
                    answer(failure<Templates>(AppError::current()));
                }
            },
            [this, guard, answer](const AppError& error) {
                if (guard.lock()) answer(failure<Templates>(error));
            });
    });
}

// Sends the stored user's profile with the destinations and extensions rebuilt from the arguments.
// Without a stored user there is no profile to send, and the answer is success(false).
void MessageRepositoryLSImpl::changeFavoriteNumber(const Destination& favourite,
                                                   const QList<Destination>& destinations,
                                                   const QList<std::optional<Extension>>& extensions,
                                                   Answer<bool> answer)
{
    try {
        const std::optional<User> user = userDao_->getUser();
        if (!user) {
            later([answer] { answer(Result<bool>::success(false)); });
            return;
        }
        QJsonArray userExtensions;
        for (const std::optional<Extension>& extension : extensions) {
            // Absent extensions are skipped. If none remains, the array stays empty and the field
            // is left out of the profile further down.
            if (!extension) continue;
            userExtensions.append(QJsonObject{
                {QStringLiteral("extension"), QJsonObject{{QStringLiteral("extensionUuid"), extension->extensionUuid}}}});
        }
        QJsonArray usersDestinations;
        for (const Destination& destination : destinations) {
            // Destinations are compared by destinationUuid, and those that aren't the favourite
            // are sent too, with isFavorite false. A favourite that is not in the list leaves none
            // of them marked.
            usersDestinations.append(QJsonObject{
                {QStringLiteral("destination"), CallConverter::destinationToJson(destination)},
                {QStringLiteral("isFavorite"), destination.destinationUuid == favourite.destinationUuid},
            });
        }
        // The profile names the user; only the numbers are meant to change.
        // A field the stored user lacks is left out rather than sent empty,
        // so the service keeps what it has (an empty extension list would
        // unassign the user's extensions).
        QJsonObject profile{
            {QStringLiteral("email"), JsonFields::nullable(user->email)},
            {QStringLiteral("name"), user->name},
            {QStringLiteral("lastname"), user->lastName},
            {QStringLiteral("usersDestinations"), usersDestinations},
        };
        if (user->phoneNumber) profile.insert(QStringLiteral("phoneNumber"), *user->phoneNumber);
        if (user->timezone) profile.insert(QStringLiteral("timezone"), *user->timezone);
        if (!userExtensions.isEmpty()) profile.insert(QStringLiteral("userExtensions"), userExtensions);
        std::weak_ptr<char> guard = alive();
        // The service's yes or no is passed on as it is. The user read from userDao_ is not
        // updated here.
        api_->changeFavoriteNumber(
            profile,
            [guard, answer](bool saved) {
                if (guard.lock()) answer(Result<bool>::success(saved));
            },
            [this, guard, answer](const AppError& error) {
                if (guard.lock()) answer(failure<bool>(error));
            });
    } catch (...) {
        const AppError error = AppError::current();
        later([this, answer, error] { answer(failure<bool>(error)); });
    }
}
