/*
 * Holds the state of one open conversation and publishes it to the screen through sinks. Pages
 * from the cache or the service are merged into messages_, newest first, and publishItems() turns
 * that list into what is shown. A sent message is first shown as a local copy, then posted once
 * the channel checks have answered; localCopies_, retries_ and sendErrors_ follow it by its local
 * id. Asynchronous answers test a weak reference to alive_ before they touch this object, and
 * dispose() ends them by resetting it.
 */
#include "ui/message/conversation/conversation_bloc.h"

#include "access/access_manager.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/message_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/home/home_bloc.h"
#include "ui/message/conversation/message_attachment.h"
#include "utils/app_utils.h"
#include "utils/contact_utils.h"
#include "utils/image_util.h"
#include "utils/logger.h"
#include "utils/q_file_picker.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonValue>

#include <utility>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

void copyToSystemClipboard(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

}  // namespace

// Members are initialised in the order the class declares them, so messages_repo_ and logger_ must
// be declared before draft_, which is built from them. The parameters needed again for starter_
// are copied into their members, not moved. An empty clipboard or clock function is replaced by
// the system's, so both can be called later without a test.
ConversationBloC::ConversationBloC(std::shared_ptr<MessageRepository> messageRepository, std::shared_ptr<Logger> logger,
                                   std::shared_ptr<CallRepository> callRepository,
                                   std::shared_ptr<MercureRTManager> mercure,
                                   std::shared_ptr<ConfigsRepository> configsRepository,
                                   std::shared_ptr<DisaCallManager> disaCallManager,
                                   std::shared_ptr<AccessManager> accessManager,
                                   std::shared_ptr<ContactUtils> contactUtils,
                                   std::shared_ptr<DevicePermissionManager> permissionManager,
                                   CallStarter::TimerFactory timers, Clipboard clipboard, Clock clock)
    : messages_repo_(std::move(messageRepository)),
      logger_(logger),
      calls_(callRepository),
      mercure_(std::move(mercure)),
      configs_(configsRepository),
      access_(std::move(accessManager)),
      contactUtils_(std::move(contactUtils)),
      clipboard_(clipboard ? std::move(clipboard) : Clipboard(copyToSystemClipboard)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      starter_(CallStartRules::conversations(), configsRepository, callRepository, std::move(disaCallManager),
               std::move(permissionManager), logger, *this, std::move(timers)),
      draft_(messages_repo_, logger_)
{
}

// Called from catch blocks, while the exception is still being handled. The log gets its
// description; the user sees only the general server error.
void ConversationBloC::unexpected(const QString& where)
{
    logger_->log(QStringLiteral("ConversationBloC ") + where + QStringLiteral(": ") + AppError::current().describe());
    onError(strings().internalServerError());
}

// ---- what the screen sets --------------------------------------------------------

void ConversationBloC::setConversationUuid(const QString& uuid)
{
    // An empty uuid is stored as no uuid, so that a plain test of conversationUuid_ tells whether
    // getConversationMessages() must create the conversation first.
    conversationUuid_ = uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid);
}

void ConversationBloC::setExternalPhoneNumber(const QString& number)
{
    externalPhoneNumber_ = AppUtils::completeUsPhoneNumber(number);
}

// ---- opening -------------------------------------------------------------------

void ConversationBloC::loadDefaultDestination(std::function<void(std::optional<Destination>)> done)
{
    if (destination_) {
        if (done) done(*destination_);
        return;
    }
    // Callers that arrive while a question is under way join this list, and the one answer serves
    // them all.
    if (done) destinationWaiting_.append(std::move(done));
    if (destinationAsked_) return;
    destinationAsked_ = true;
    std::weak_ptr<char> alive = alive_;
    const auto finish = [this](std::optional<Destination> destination, bool answered) {
        destinationAsked_ = false;
        // A failed answer is not kept: the next call asks again.
        if (answered) destination_ = destination;
        // The list is emptied before the callbacks run, so one that asks again adds to a fresh
        // list and not to the one being walked.
        const auto waiting = std::exchange(destinationWaiting_, {});
        for (const auto& wait : waiting) wait(destination);
    };
    try {
        calls_->getFavoriteDestination([this, alive, finish](Result<std::optional<Destination>> answer) {
            if (!alive.lock()) return;
            if (answer.isError()) {
                finish(std::nullopt, false);
                return;
            }
            const std::optional<Destination>& destination = answer.value();
            // Only a usable uuid is stored. createConversation() and sendNewSms() refuse to go on
            // while favoriteDestination_ is unset.
            if (destination && !destination->destinationUuid.isEmpty())
                favoriteDestination_ = destination->destinationUuid;
            finish(destination, true);
        });
    } catch (...) {
        unexpected(QStringLiteral("loadDefaultDestination"));
        finish(std::nullopt, false);
    }
}

// Runs one background check whose failure is logged and not shown to the user. asked() and
// answered() must stay paired, on errors and exceptions too, because dispatch() holds messages
// back until the checks have answered.
template <typename T, typename Ask>
void ConversationBloC::askQuietly(const QString& what, Ask ask, std::function<void(const T&)> use)
{
    std::weak_ptr<char> alive = alive_;
    checks_.asked();
    try {
        ask([this, alive, what, use](Result<T> answer) {
            if (!alive.lock()) return;
            if (answer.isError()) logger_->log(what + QStringLiteral(": ") + answer.getError().describe());
            else use(answer.value());
            // Comes after the result has been stored, since a message released by it consults
            // refusalOf() in post().
            checks_.answered();
        });
    } catch (...) {
        logger_->log(what + QStringLiteral(": ") + AppError::current().describe());
        checks_.answered();
    }
}

void ConversationBloC::checkCampaignApprovalStatus()
{
    askQuietly<QJsonObject>(
        QStringLiteral("checkCampaignApprovalStatus"),
        [this](auto done) { messages_repo_->checkCampaignApprovalStatus(std::move(done)); },
        [this](const QJsonObject& status) { checks_.setCampaign(status); });
}

void ConversationBloC::checkProviderAuthStatus()
{
    askQuietly<QList<QJsonObject>>(
        QStringLiteral("checkProviderAuthStatus"),
        [this](auto done) { messages_repo_->checkProviderAuthStatus(std::move(done)); },
        [this](const QList<QJsonObject>& statuses) { checks_.setAuthStatuses(statuses); });
}

void ConversationBloC::checkProviderTimeOut(const QStringList& providers)
{
    QStringList names = providers;
    // This provider is never asked about. With only "bandwidth" in the list nothing remains, and
    // the method returns before a check is counted as asked.
    names.removeAll(QStringLiteral("bandwidth"));
    if (!conversationUuid_ || conversationUuid_->isEmpty() || names.isEmpty()) return;
    askQuietly<QList<QJsonObject>>(
        QStringLiteral("checkProviderTimeOut"),
        [this, names](auto done) { messages_repo_->checkProviderTimeOut(*conversationUuid_, names, std::move(done)); },
        [this](const QList<QJsonObject>& timeouts) { checks_.setTimeouts(timeouts); });
}

void ConversationBloC::findQuorvixContact(const QString& number)
{
    // A contact already found is kept. Otherwise the lookup's answer replaces contact_, even when
    // it found nobody.
    if (contact_ && contact_->contact()) return;
    if (!contactUtils_) return;
    std::weak_ptr<char> alive = alive_;
    try {
        contactUtils_->existQuorvixContact(number, [this, alive](std::optional<BaseContact> found) {
            if (alive.lock()) contact_ = std::move(found);
        });
    } catch (...) {
        unexpected(QStringLiteral("findQuorvixContact"));
    }
}

void ConversationBloC::initRTSubscriptions()
{
    // One subscription per object: later calls return here, and dispose() uses the same flag to
    // know whether there is a listener to remove.
    if (!mercure_ || subscribed_) return;
    subscribed_ = true;
    std::weak_ptr<char> alive = alive_;
    try {
        listener_ = mercure_->subscribeConversation([this, alive](const RealTimeEvent& event) {
            if (!alive.lock()) return;
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(event.data.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                logger_->log(QStringLiteral("conversation event not read: ") + error.errorString());
                return;
            }
            const QJsonValue uuid = document.object().value(QStringLiteral("messageUuid"));
            // An event that names no message, by a missing or null uuid or by the text "none",
            // causes no reload.
            if (uuid.isUndefined() || uuid.isNull()) return;
            if (uuid.isString() && uuid.toString() == QLatin1String("none")) return;
            // Every open conversation hears every event: only its own reload it.
            if (!concerns(document.object())) return;
            // changed_ is set when the reload has ended, whether or not it brought anything, and
            // not when the event arrives.
            refreshConversation([this, alive] {
                if (alive.lock()) changed_ = true;
            });
        });
    } catch (...) {
        logger_->log(QStringLiteral("initRTSubscriptions: ") + AppError::current().describe());
    }
}

// Decides whether an event belongs to this conversation. When both sides have an id, the ids alone
// decide and the numbers are not consulted; the number is the fallback, for instance while this
// conversation has no uuid yet.
bool ConversationBloC::concerns(const QJsonObject& event) const
{
    const QJsonObject thread = event.value(QStringLiteral("eventData")).toObject();
    QString id = thread.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) id = event.value(QStringLiteral("conversationUuid")).toString();
    if (!id.isEmpty() && conversationUuid_) return id == *conversationUuid_;
    // Without an id to compare: the counterpart's number.
    QString number;
    if (!thread.isEmpty()) {
        number = thread.value(QStringLiteral("externalPhoneNumber")).toString();
    } else {
        // The counterpart is the receiver of an outbound message and the sender of any other.
        const bool outbound = event.value(QStringLiteral("messageDirection")).toString() == QLatin1String("outbound");
        number = event.value(outbound ? QStringLiteral("messageTo") : QStringLiteral("messageFrom")).toString();
    }
    const QString mine = HomeBloC::last10(externalPhoneNumber_);
    // An empty number of our own matches nothing; without this test an event lacking a number
    // would compare equal to it.
    return !mine.isEmpty() && HomeBloC::last10(number) == mine;
}

// ---- loading -------------------------------------------------------------------

QList<MessageItem> ConversationBloC::getMessagesItems(const QList<Message>& messages) const
{
    return MessageItem::build(messages, clock_());
}

void ConversationBloC::publishItems()
{
    try {
        QList<MessageItem> items = getMessagesItems(messages_);
        if (!sendErrors_.empty()) {
            for (MessageItem& item : items) {
                // A message without an id cannot have a stored reason. One that has a reason shows
                // it only while its status is "failed", so a reason still in the map does not
                // appear beside another status.
                const auto it = item.message.id ? sendErrors_.find(*item.message.id) : sendErrors_.end();
                if (it != sendErrors_.end() && item.message.status == QLatin1String("failed")) item.sendError = it->second;
            }
        }
        sinkAdd(items_, items);
    } catch (...) {
        unexpected(QStringLiteral("getMessagesItems"));
    }
}

// Builds the new list from three sources: the received newest page, the older pages already shown,
// and the local copies the service has not returned yet. Expects a non-empty page ordered newest
// first; the callers leave out empty answers, so an empty page never clears the screen.
void ConversationBloC::replaceMessages(const QList<Message>& received)
{
    std::set<QString> ids;
    for (const Message& message : received)
        if (message.id) ids.insert(*message.id);
    QList<Message> kept;
    for (const Message& message : messages_) {
        if (!message.id || !localCopies_.contains(*message.id)) continue;
        // The service holds it now: its copy takes the place of ours.
        if (ids.contains(*message.id)) {
            // While our copy is still being sent its mark stays, so that a later page lacking the
            // message does not make it vanish. With any other status the mark has served its
            // purpose.
            if (message.status != QLatin1String("local_sending")) localCopies_.erase(*message.id);
            continue;
        }
        kept.append(message);
    }
    QList<Message> merged = received;
    // The older pages shown stay below the newest page when it reaches
    // them; a page shorter than a full one is the whole conversation.
    if (received.size() >= kPageSize && received.last().id) {
        // The page's last message is the joint between new and old. If it is found at index 30 of
        // messages_, the entries from 31 on are appended below the page.
        const QString oldest = *received.last().id;
        qsizetype at = -1;
        for (qsizetype i = 0; i < messages_.size(); ++i)
            if (messages_.at(i).id == oldest) at = i;
        // When the joint is not found, the older pages are left out: the messages between them and
        // the new page are unknown, and joining the two could hide a gap.
        if (at >= 0) {
            for (qsizetype i = at + 1; i < messages_.size(); ++i) {
                const Message& older = messages_.at(i);
                // Skips what the page already contains, and local copies, which are put in by date
                // below; either would otherwise appear twice.
                if (older.id && (ids.contains(*older.id) || localCopies_.contains(*older.id))) continue;
                merged.append(older);
            }
        }
    }
    for (const Message& copy : kept) {
        // Finds the copy's place in a list that runs from newest to oldest. With dates 10:05,
        // 10:03 and 10:01, a copy of 10:03 stops at index 1 and goes above the message of the same
        // time.
        qsizetype at = 0;
        while (at < merged.size() && merged.at(at).clientDate > copy.clientDate) ++at;
        merged.insert(at, copy);
    }
    setMessages(std::move(merged));
    publishItems();
}

void ConversationBloC::setMessages(QList<Message> next)
{
    // A local message's picture is shown from its prepared copy: the copy
    // goes once no message shown holds it.
    std::set<QString> shown;
    for (const Message& message : next)
        for (const Media& media : message.medias.value_or(QList<Media>()))
            if (media.isLocal) shown.insert(media.url);
    // Must run before messages_ is replaced, because it compares the old list with the new one.
    // Files are compared by url and not by message, so a picture still used by any message in the
    // new list stays.
    for (const Message& message : std::as_const(messages_))
        for (const Media& media : message.medias.value_or(QList<Media>()))
            if (media.isLocal && !shown.contains(media.url)) copies_->drop(media.url);
    messages_ = std::move(next);
}

// Fills the list from the cache before the service answers. Errors and empty answers are passed
// over silently, and done is called in each case. loadedOnce_ stays untouched, so the next
// getConversationMessages() still asks for the newest page and does not page on from cached
// messages.
void ConversationBloC::loadFromCache(std::function<void()> done)
{
    const auto finish = [done] {
        if (done) done();
    };
    if (!conversationUuid_) {
        finish();
        return;
    }
    std::weak_ptr<char> alive = alive_;
    try {
        MessagePageQuery query;
        query.fromCache = true;
        messages_repo_->getMessagesFromConversation(
            *conversationUuid_, query, [this, alive, finish](Result<QList<Message>> answer) {
                if (alive.lock() && !answer.isError() && !answer.value().isEmpty()) replaceMessages(answer.value());
                finish();
            });
    } catch (...) {
        unexpected(QStringLiteral("loadFromCache"));
        finish();
    }
}

// Starts the conversation on the service, which needs the favourite destination first. done
// receives the new id, or nothing on failure; after dispose() it is not called.
void ConversationBloC::createConversation(std::function<void(std::optional<QString>)> done)
{
    std::weak_ptr<char> alive = alive_;
    const auto fail = [this, done](const QString& why) {
        // The server load reports it.
        logger_->log(QStringLiteral("createConversation: ") + why);
        done(std::nullopt);
    };
    try {
        loadDefaultDestination([this, alive, done, fail](const std::optional<Destination>&) {
            if (!alive.lock()) return;
            if (!favoriteDestination_) {
                fail(QStringLiteral("no favourite texting number"));
                return;
            }
            // A try of its own, because this callback may run after the outer one has been left.
            try {
                messages_repo_->createNewConversation(externalName_, externalPhoneNumber_, *favoriteDestination_,
                                                      [alive, done](std::optional<QString> id) {
                                                          if (alive.lock()) done(id);
                                                      });
            } catch (...) {
                fail(AppError::current().describe());
            }
        });
    } catch (...) {
        fail(AppError::current().describe());
    }
}

// Serves both the first load and each request for older messages, creating the conversation
// beforehand if it has no uuid. The loading flag is raised here and lowered by finish, which the
// error paths call as well.
void ConversationBloC::getConversationMessages(std::function<void()> done)
{
    sinkAdd(paginationLoading_, true);
    std::weak_ptr<char> alive = alive_;
    const auto finish = [this, alive, done] {
        if (alive.lock()) sinkAdd(paginationLoading_, false);
        if (done) done();
    };
    const auto load = [this, alive, finish] {
        // Paging needs an earlier answer from the service as well as messages to page from. A list
        // that came only from the cache, or an empty one, asks for the newest page again.
        const bool paging = loadedOnce_ && !messages_.isEmpty();
        MessagePageQuery query;
        if (paging) {
            // The list runs from newest to oldest, so its last entry marks where the next page
            // begins.
            const Message& oldest = messages_.last();
            query.lastMessageUuid = oldest.id;
            query.lastMessageDate = oldest.createdAt;
        }
        try {
            messages_repo_->getMessagesFromConversation(
                *conversationUuid_, query, [this, alive, finish, paging](Result<QList<Message>> answer) {
                    // Once the object is disposed, neither finish nor done runs from here.
                    if (!alive.lock()) return;
                    if (answer.isError()) {
                        onError(answer.getError());
                        finish();
                        return;
                    }
                    loadedOnce_ = true;
                    if (paging) {
                        // Overlapping pages: what the list holds by now is
                        // not added twice.
                        std::set<QString> held;
                        for (const Message& message : messages_)
                            if (message.id) held.insert(*message.id);
                        QList<Message> older;
                        for (const Message& message : answer.value()) {
                            if (message.id && held.contains(*message.id)) continue;
                            if (message.id) held.insert(*message.id);
                            older.append(message);
                        }
                        // The end is recognised by a page that brings nothing new, not by a short
                        // page: one whose messages are all held already counts as the end too.
                        if (older.isEmpty()) {
                            sinkAdd(endOfConversation_, true);
                        } else {
                            // Older messages go to the bottom as they are. setMessages() is not
                            // needed, since nothing leaves the list and no prepared picture can
                            // become unused.
                            messages_.append(older);
                            publishItems();
                        }
                    } else if (!answer.value().isEmpty()) {
                        replaceMessages(answer.value());
                    }
                    finish();
                });
        } catch (...) {
            unexpected(QStringLiteral("getConversationMessages"));
            finish();
        }
    };
    if (conversationUuid_) {
        load();
        return;
    }
    createConversation([this, alive, load, finish](std::optional<QString> id) {
        if (!alive.lock()) return;
        if (!id || id->isEmpty()) {
            // The only place where the user learns of a failed creation; createConversation() just
            // logs its cause.
            onError(strings().internalServerError());
            finish();
            return;
        }
        // Must be set before load(), which dereferences it.
        conversationUuid_ = *id;
        load();
    });
}

// Reloads the newest page with at most one request under way and one to follow. If A asks, then B
// and C while A's request runs, two requests are made: A's callback waits for the first, those of
// B and C for the second, which began after they asked.
void ConversationBloC::refreshConversation(std::function<void()> done)
{
    if (!conversationUuid_) {
        if (done) done();
        return;
    }
    if (reloading_) {
        // One more after the reload on its way covers every ask meanwhile.
        reloadAgain_ = true;
        if (done) reloadAgainDone_.append(std::move(done));
        return;
    }
    if (done) reloadDone_.append(std::move(done));
    reload();
}

// Needs conversationUuid_, which refreshConversation() has tested. An empty answer leaves the list
// as it is, and each outcome passes through finishReload(), since reloading_ would otherwise stay
// set and block later reloads.
void ConversationBloC::reload()
{
    reloading_ = true;
    std::weak_ptr<char> alive = alive_;
    try {
        messages_repo_->getMessagesFromConversation(*conversationUuid_, MessagePageQuery(),
                                                    [this, alive](Result<QList<Message>> answer) {
                                                        if (!alive.lock()) return;
                                                        if (answer.isError()) onError(answer.getError());
                                                        else if (!answer.value().isEmpty())
                                                            replaceMessages(answer.value());
                                                        finishReload();
                                                    });
    } catch (...) {
        unexpected(QStringLiteral("refreshConversation"));
        finishReload();
    }
}

void ConversationBloC::finishReload()
{
    reloading_ = false;
    // Taken out before reloadDone_ is refilled for the next request; otherwise the callbacks of
    // the two reloads would mix.
    const auto done = std::exchange(reloadDone_, {});
    if (reloadAgain_) {
        reloadAgain_ = false;
        reloadDone_ = std::exchange(reloadAgainDone_, {});
        reload();
    }
    // Run last, when the state is consistent again, because a callback may itself call
    // refreshConversation(). They are called after a failed reload too.
    for (const auto& d : done) d();
}

// ---- sending -------------------------------------------------------------------

bool ConversationBloC::sendNewSms(const QString& channelKey, const std::optional<QString>& contactId,
                                  const QString& text)
{
    // Without the domain's default message number no conversation could be
    // started: there is nowhere to send to, and nothing is kept.
    if (!favoriteDestination_ || !conversationUuid_) {
        // The missing number is reported first; the general error is left for a conversation that
        // has no uuid.
        onError(favoriteDestination_ ? strings().internalServerError() : strings().noMessageNumber());
        return false;
    }
    bool shown = false;
    setIsLoading(true);
    try {
        QStringList files;
        for (const FileSelectedModel& file : attachedFiles_.value()) files << file.path;
        // Creates the local message that is shown at once. The message is posted later under the
        // same id, which ties the answer to this copy.
        Result<Message> local = messages_repo_->sendMessageSmsLocal(channelKey, files, text);
        if (local.isError()) {
            onError(local.getError());
        } else {
            const Message message = local.value();
            if (contactId && !contactId->isEmpty() && configs_) configs_->saveContactAction(*contactId);
            // Set before dispatch(), so an exception from here on is reported but the result stays
            // true.
            shown = true;
            // The conversation and the sending number are copied into Outgoing, so a later retry
            // uses the same ones even if the members have changed. Capturing message by reference
            // works because dispatch() calls the function before it returns and does not keep it.
            dispatch(message.id.value_or(QString()),
                     Outgoing{channelKey, text, *conversationUuid_, *favoriteDestination_, files},
                     [this, &message] { setNewMessage(message); });
            // The message holds the copies it carries now: they stay while it
            // shows them or may be sent again, and the composer has none pending.
            if (!files.isEmpty()) sinkAdd(attachedFiles_, QList<FileSelectedModel>());
        }
    } catch (...) {
        unexpected(QStringLiteral("sendNewSms"));
    }
    setIsLoading(false);
    return shown;
}

void ConversationBloC::dispatch(const QString& localId, const Outgoing& outgoing, const std::function<void()>& show)
{
    // Shown as on its way, kept until the service holds it, and sent once
    // the channels' checks have answered.
    sendErrors_.erase(localId);
    // A message without an id is still shown and posted, but it is neither kept across reloads nor
    // available to retrySend().
    if (!localId.isEmpty()) {
        localCopies_.insert(localId);
        retries_[localId] = outgoing;
    }
    // Comes before the post is queued, because post() looks for the copy in messages_ to update
    // its status.
    show();
    std::weak_ptr<char> alive = alive_;
    checks_.whenAnswered([this, alive, localId, outgoing] {
        if (alive.lock()) post(localId, outgoing);
    });
}

// Sends one message and writes the outcome into its local copy. The copy is looked up by id again
// when the answer comes, since reloads may have replaced the list in between.
void ConversationBloC::post(const QString& localId, const Outgoing& outgoing)
{
    // A channel the service said cannot send now: nothing goes out, and the
    // copy says why until the user sends it again or removes it.
    if (const QString refused = checks_.refusalOf(outgoing.channelKey); !refused.isEmpty()) {
        // The entry in retries_ is left in place, so retrySend() can send the same content again
        // later.
        sendErrors_[localId] = refused;
        if (Message* copy = messageOf(localId)) copy->status = QStringLiteral("failed");
        publishItems();
        return;
    }
    std::weak_ptr<char> alive = alive_;
    const QStringList& files = outgoing.files;
    try {
        // Paired with finished(), which is called once the answer arrives or when the call throws.
        copies_->sending(files);
        // The callback holds copies_ in a capture of its own, so finished() is still called when
        // the answer arrives after this object has gone.
        messages_repo_->sendMessageSms(
            outgoing.channelKey, outgoing.conversationUuid, outgoing.localNumberUuid, files, localId, outgoing.text,
            [this, alive, localId, copies = copies_, files](Result<std::optional<QString>> answer) {
                // The prepared copies it carried stay while the message shows
                // them; they go once it left the list, or once the screen closed.
                copies->finished(files);
                if (!alive.lock()) return;
                const bool sent = !answer.isError();
                if (!sent) {
                    logger_->log(QStringLiteral("sendMessageSms: ") + answer.getError().describe());
                    // The copy says why; a silent failure still says it failed.
                    QString why = getResponseError(answer.getError());
                    if (why.isEmpty()) why = strings().internalServerError();
                    sendErrors_[localId] = why;
                }
                // The service's own copy, loaded meanwhile, keeps its status.
                Message* copy = messageOf(localId);
                if (copy && copy->status == QLatin1String("local_sending"))
                    copy->status = sent ? QStringLiteral("sent") : QStringLiteral("failed");
                // A sent copy is the service's now; a failed one stays shown.
                if (sent) {
                    // With these entries gone, replaceMessages() treats the message like any other
                    // and retrySend() no longer finds it.
                    localCopies_.erase(localId);
                    retries_.erase(localId);
                    sendErrors_.erase(localId);
                }
                publishItems();
            });
    } catch (...) {
        copies_->finished(files);
        unexpected(QStringLiteral("sendMessageSms"));
    }
}

void ConversationBloC::retrySend(const QString& localId)
{
    // Only a message that was dispatched here and now stands as failed is sent again. The status
    // changes to "local_sending" at once, so a second request for the same message stops at the
    // test below.
    const auto it = retries_.find(localId);
    if (it == retries_.end()) return;
    Message* copy = messageOf(localId);
    if (!copy || copy->status != QLatin1String("failed")) return;
    copy->status = QStringLiteral("local_sending");
    // A copy is passed because dispatch() writes to this same entry of retries_. It also clears
    // the old reason before publishItems() shows the message as on its way.
    dispatch(localId, Outgoing(it->second), [this] { publishItems(); });
}

// Returns a pointer into messages_, valid only until the list changes, or null when no message has
// the id. Messages without an id never match, not even for an empty one.
Message* ConversationBloC::messageOf(const QString& id)
{
    for (Message& message : messages_)
        if (message.id == id) return &message;
    return nullptr;
}

void ConversationBloC::setNewMessage(const Message& message)
{
    // Index 0 because the list starts with the newest message.
    messages_.insert(0, message);
    publishItems();
    changed_ = true;
}

// ---- attachments ---------------------------------------------------------------

void ConversationBloC::pickFile(QWidget* dialogParent)
{
    std::optional<QString> picked;
    try {
        picked = QFilePicker::pickFile(dialogParent);
    } catch (...) {
        unexpected(QStringLiteral("pickFile"));
        return;
    }
    // A closed dialog is no error: nothing is attached and nothing reported.
    if (!picked || picked->isEmpty()) return;
    attachFile(*picked);
}

void ConversationBloC::attachFile(const QString& path)
{
    if (path.isEmpty()) return;
    try {
        QList<FileSelectedModel> files = attachedFiles_.value();
        // Judged on the chosen file and the number already attached, before any picture is
        // prepared, so a refused file leaves no prepared copy behind.
        if (const QString refused = MessageAttachment::refusalOf(path, files.size()); !refused.isEmpty()) {
            onError(refused);
            return;
        }
        QString chosen = path;
        if (MessageAttachment::isPictureName(path)) {
            chosen = ImageUtil::prepareImageToMMS(path);
            // Only a newly made file is registered as ours. When the preparation returns the same
            // path, that is the user's original.
            if (chosen != path) copies_->own(chosen);
        }
        files.append(FileSelectedModel(chosen));
        sinkAdd(attachedFiles_, files);
    } catch (...) {
        unexpected(QStringLiteral("pickFile"));
    }
}

void ConversationBloC::removeAttach(const FileSelectedModel& file)
{
    QList<FileSelectedModel> files = attachedFiles_.value();
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Stops at the first match, so of two entries with the same path one stays.
        if (files.at(i).path == file.path) {
            files.removeAt(i);
            break;
        }
    }
    copies_->drop(file.path);
    sinkAdd(attachedFiles_, files);
}

void ConversationBloC::deleteAttach()
{
    try {
        // The paths are read from the sink, so the copies are dropped before the list is emptied.
        for (const FileSelectedModel& file : attachedFiles_.value()) copies_->drop(file.path);
        sinkAdd(attachedFiles_, QList<FileSelectedModel>());
    } catch (...) {
        unexpected(QStringLiteral("deleteAttach"));
    }
}

// ---- the draft -----------------------------------------------------------------

QString ConversationBloC::restoreDraft()
{
    // Returns the text and publishes the files through attachedFiles_. Without a draft, or when
    // reading it throws, the text is empty and the attachments stay as they are.
    std::optional<ConversationDraft> draft;
    try {
        draft = draft_.restore(conversationUuid_, externalPhoneNumber_);
    } catch (...) {
        unexpected(QStringLiteral("restoreDraft"));
    }
    if (!draft) return QString();
    // A file gone since it was picked is not offered again.
    QList<FileSelectedModel> files;
    for (const QString& path : draft->files) {
        if (!QFileInfo::exists(path)) continue;
        files.append(FileSelectedModel(path));
        // Takes back the copy that keepDraft() released, so removing the attachment or closing the
        // screen deals with it again.
        copies_->own(path);
    }
    if (!files.isEmpty()) sinkAdd(attachedFiles_, files);
    return draft->text;
}

// Has to run while attachedFiles_ and copies_ are still open, since it reads the one and releases
// files from the other.
void ConversationBloC::keepDraft()
{
    QStringList files;
    for (const FileSelectedModel& file : attachedFiles_.value()) files << file.path;
    // A kept draft holds its prepared copies now: closing here leaves them.
    // One of an account or domain left is not kept: they go with the screen.
    if (draft_.keep(conversationUuid_, externalPhoneNumber_, files))
        for (const QString& path : files) copies_->release(path);
}

// ---- messages, the contact, the number -------------------------------------------

void ConversationBloC::deleteMessage(const Message& message, std::function<void()> done)
{
    const auto finish = [done] {
        if (done) done();
    };
    if (!message.id) {
        finish();
        return;
    }
    sinkAdd(fullScreenLoading_, true);
    std::weak_ptr<char> alive = alive_;
    // Lowers the loading flag and then calls done. On success it is handed to the reload, so the
    // screen stays covered until the fresh page has been merged.
    const auto end = [this, alive, finish] {
        if (alive.lock()) sinkAdd(fullScreenLoading_, false);
        finish();
    };
    try {
        const QString id = *message.id;
        messages_repo_->deleteMessage({id}, [this, alive, end, id](Result<bool> answer) {
            if (!alive.lock()) return;
            if (answer.isError()) {
                onError(answer.getError());
                end();
                return;
            }
            // The older pages shown stay: the deleted message leaves them too.
            if (answer.value()) {
                // The reload alone would not remove it: replaceMessages() keeps what lies below
                // the newest page, and an empty answer changes nothing, as when the only message
                // was deleted. Going through setMessages() also drops the message's prepared
                // pictures.
                QList<Message> left = messages_;
                left.removeIf([&id](const Message& m) { return m.id == id; });
                setMessages(std::move(left));
                publishItems();
            }
            refreshConversation(end);
        });
    } catch (...) {
        unexpected(QStringLiteral("deleteMessage"));
        end();
    }
}

void ConversationBloC::copyNumber(const QString& number)
{
    clipboard_(number);
    sinkAdd(copied_, true);
}

void ConversationBloC::refreshContactName(const QString& name)
{
    sinkAdd(contactName_, name);
}

void ConversationBloC::callAction(CallStartPages& pages, const QString& number, const std::optional<QString>& contactId,
                                  const QString& name, std::function<void()> done)
{
    starter_.callAction(pages, number, contactId, name, std::move(done));
}

// ---- lifecycle -------------------------------------------------------------------

void ConversationBloC::dispose()
{
    // A second call does nothing, so the draft is not saved again from closed sinks.
    if (disposed_) return;
    disposed_ = true;
    keepDraft();
    // Messages waiting for the channels' checks go with what is known now.
    checks_.stopWaiting();
    // Must follow stopWaiting(): the messages released there test alive_ and would not be posted
    // after this. From here on, answers still to come find the reference expired and leave the
    // closed sinks alone.
    alive_.reset();
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
    items_.close();
    paginationLoading_.close();
    fullScreenLoading_.close();
    attachedFiles_.close();
    // Comes after keepDraft(), which has already released the files a kept draft still needs.
    copies_->close();
    copied_.close();
    contactName_.close();
    endOfConversation_.close();
    starter_.dispose();
    // Last, with exceptions swallowed, so that a failing unsubscribe cannot stop the rest from
    // closing.
    if (subscribed_ && mercure_) {
        try {
            mercure_->unsubscribeConversation(listener_);
        } catch (...) {
        }
    }
}
