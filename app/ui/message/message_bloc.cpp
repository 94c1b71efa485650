#include "ui/message/message_bloc.h"

#include "access/access_manager.h"
#include "data/global_status/global_status.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/message_repository.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QJsonValue>

namespace {

void copyToSystemClipboard(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

}  // namespace

MessageBloC::MessageBloC(std::shared_ptr<MessageRepository> messageRepository, std::shared_ptr<Logger> logger,
                         std::shared_ptr<MercureRTManager> mercure, std::shared_ptr<AccessManager> accessManager,
                         std::shared_ptr<CallRepository> callRepository,
                         std::shared_ptr<DisaCallManager> disaCallManager,
                         std::shared_ptr<ConfigsRepository> configsRepository,
                         std::shared_ptr<GlobalStatus> globalStatus,
                         std::shared_ptr<DevicePermissionManager> permissionManager, CallStarter::TimerFactory timers,
                         Clipboard clipboard)
    : PagedListBloC<MessageThread, MessageThreadItem>(logger),
      messages_(std::move(messageRepository)),
      mercure_(std::move(mercure)),
      access_(std::move(accessManager)),
      configs_(configsRepository),
      globalStatus_(std::move(globalStatus)),
      clipboard_(clipboard ? std::move(clipboard) : Clipboard(copyToSystemClipboard)),
      starter_(CallStartRules::conversations(), configsRepository, std::move(callRepository),
               std::move(disaCallManager), std::move(permissionManager), logger, *this, std::move(timers))
{
    holding_ = itemsStream().listen([this](const QList<MessageThreadItem>& rows) { held_ = rows; });
}

QString MessageBloC::messageSearchTerms(const QString& typed)
{
    if (typed.startsWith(QLatin1String("+1"))) return typed.mid(2);
    if (typed.startsWith(QLatin1Char('+'))) return typed.mid(1);
    return typed;
}

// ---- the list --------------------------------------------------------------

void MessageBloC::init()
{
    try {
        setTerms(messages_->lastSearchTerm());
    } catch (...) {
        logger().log(QStringLiteral("MessageBloC init: ") + AppError::current().describe());
    }
    getMessageConversationEntries();
    refreshUnreadCount();
    // A message the user sent becomes its conversation's newest: its row
    // shows it once the service holds it.
    std::weak_ptr<char> alive = alive_;
    try {
        sentSub_ = messages_->listenConversationChanges([this, alive](const ConversationChange& change) {
            if (alive.lock() && change.kind == ConversationChange::Kind::sent) reloadQuietly();
        });
    } catch (...) {
        logger().log(QStringLiteral("MessageBloC init: ") + AppError::current().describe());
    }
}

void MessageBloC::reloadQuietly(std::function<void()> then)
{
    Load how;
    how.refresh = true;
    how.showsFailure = false;
    if (then) how.done = [then](bool) { then(); };
    reload(std::move(how));
}

void MessageBloC::fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh)
{
    ConversationQuery query;
    query.isPaginate = isPaginate;
    query.refresh = refresh;
    query.unread = currentFilter_ == MessageFilterType::unread;
    if (isChannelFilter(currentFilter_)) query.messageFilterType = currentFilter_;
    messages_->getConversationEntries(terms, query, [answer](Result<MessageRepository::Threads> threads) {
        if (threads.isError()) {
            answer(Result<List>::error(threads.getError()));
            return;
        }
        List list;
        list.reserve(threads.value().size());
        for (const MessageThread& thread : threads.value()) list.append(thread);
        answer(Result<List>::success(std::move(list)));
    });
}

bool MessageBloC::hasListAccess() const
{
    return access_->hasTextingAccess();
}

MessageThreadItem MessageBloC::makeItem(const MessageThread& thread, int index) const
{
    MessageThreadItem item{thread, index, false};
    if (shownId_ && thread.id == shownId_) item.thread.totalUnread = 0;
    return item;
}

bool MessageBloC::showsModel(const MessageThread& thread) const
{
    return currentFilter_ != MessageFilterType::pinned || thread.isPinned;
}

void MessageBloC::reload(Load how)
{
    exhausted_ = false;
    load(std::move(how));
}

void MessageBloC::reloadFirstPage()
{
    // Under the current search and filter, with the placeholder rows.
    Load how;
    how.refresh = true;
    how.fullScreen = true;
    reload(std::move(how));
}

void MessageBloC::getMessageConversationEntries(bool isPagination)
{
    if (!isPagination) {
        Load how;
        how.fullScreen = true;
        reload(std::move(how));
        return;
    }
    if (exhausted_) return;
    Load how;
    how.isPagination = true;
    const qsizetype before = models().size();
    std::weak_ptr<char> alive = alive_;
    how.done = [this, alive, before](bool published) {
        if (alive.lock() && published && models().size() <= before) exhausted_ = true;
    };
    load(std::move(how));
}

void MessageBloC::refreshMessageConversationEntries(bool showSimmer, std::function<void()> done)
{
    Load how;
    how.refresh = true;
    how.fullScreen = showSimmer;
    how.publishEmpty = false;
    if (done) how.done = [done](bool) { done(); };
    reload(std::move(how));
}

void MessageBloC::selectAllAction(std::function<void()> done)
{
    currentFilter_ = MessageFilterType::all;
    refreshMessageConversationEntries(true, std::move(done));
}

void MessageBloC::selectUnreadOnlyAction(std::function<void(bool)> done)
{
    currentFilter_ = MessageFilterType::unread;
    Load how;
    how.refresh = true;
    how.fullScreen = true;
    how.done = std::move(done);
    reload(std::move(how));
}

void MessageBloC::pinedMessageConversationEntries()
{
    currentFilter_ = MessageFilterType::pinned;
    Load how;
    how.refresh = true;
    how.fullScreen = true;
    how.publishEmpty = false;
    reload(std::move(how));
}

void MessageBloC::messageConversationEntriesByChannel(MessageFilterType channel)
{
    currentFilter_ = channel;
    Load how;
    how.refresh = true;
    how.fullScreen = true;
    reload(std::move(how));
}

// ---- row actions -----------------------------------------------------------

qsizetype MessageBloC::rowOf(const QList<MessageThreadItem>& rows, const std::optional<QString>& id)
{
    if (!id) return -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).thread.id == id) return i;
    return -1;
}

std::optional<MessageThreadItem> MessageBloC::changeRow(const MessageThreadItem& item,
                                                        const std::function<bool(MessageThread&)>& change)
{
    const qsizetype at = rowOf(held_, item.thread.id);
    if (at < 0 || !change(held_[at].thread)) return std::nullopt;
    // The page redraws the one row itself.
    return held_.at(at);
}

void MessageBloC::pinUnpinAction(const MessageThreadItem& item)
{
    if (!item.thread.id) return;
    const QString id = *item.thread.id;
    std::weak_ptr<char> alive = alive_;
    try {
        messages_->pinUnpinMessageThread(id, [this, alive](Result<bool> answer) {
            if (!alive.lock()) return;
            if (answer.isError()) {
                onError(answer.getError());
                return;
            }
            if (!answer.value()) return;
            List list;
            for (const MessageThread& thread : messages_->getConversationEntriesFromCache()) list.append(thread);
            apply(list, false);
        });
    } catch (...) {
        internalError(QStringLiteral("pinUnpinAction: ") + AppError::current().describe());
    }
}

void MessageBloC::markAsLocalUnread(const MessageThreadItem& item)
{
    if (!item.thread.id || item.thread.markedUnread) return;
    // A copy: `item` may be one of the rows a synchronous answer replaces.
    const std::optional<QString> id = item.thread.id;
    if (marking_.contains(*id)) return;
    const qsizetype at = rowOf(held_, id);
    if (at >= 0 && held_.at(at).thread.markedUnread) return;
    marking_.insert(*id);
    std::weak_ptr<char> alive = alive_;
    try {
        messages_->markAsUnread(*id, [this, alive, id = *id](Result<bool> answer) {
            if (!alive.lock()) return;
            marking_.erase(id);
            if (answer.isError()) {
                onError(answer.getError());
                return;
            }
            if (!answer.value()) return;
            QList<MessageThreadItem> now = held_;
            const qsizetype row = rowOf(now, id);
            if (row < 0) return;
            now[row].thread.markedUnread = true;
            publishRows(now);
            refreshUnreadCount();
        });
    } catch (...) {
        marking_.erase(*id);
        internalError(QStringLiteral("markAsLocalUnread: ") + AppError::current().describe());
    }
}

std::optional<MessageThreadItem> MessageBloC::markAsLocalRead(const MessageThreadItem& item)
{
    return changeRow(item, [](MessageThread& thread) {
        if (!thread.markedUnread) return false;
        thread.markedUnread = false;
        return true;
    });
}

std::optional<MessageThreadItem> MessageBloC::threadOpened(const MessageThreadItem& item)
{
    return changeRow(item, [](MessageThread& thread) {
        if (thread.totalUnread > 0) {
            thread.totalUnread = 0;
            return true;
        }
        if (!thread.markedUnread) return false;
        thread.markedUnread = false;
        return true;
    });
}

void MessageBloC::deleteThread(const MessageThread& thread)
{
    if (!thread.id) return;
    const QStringList ids{*thread.id};
    std::weak_ptr<char> alive = alive_;
    try {
        messages_->deleteThread(ids, [this, alive](Result<bool> answer) {
            if (!alive.lock()) return;
            if (answer.isError()) {
                onError(answer.getError());
                return;
            }
            // Not deleted (offline): the user is told, and the list shows
            // what the service (or the cache) still holds.
            if (!answer.value()) internalError(QStringLiteral("deleteThread: the conversation was not deleted"));
            // The reload's answer is shown even when empty: the last
            // conversation deleted leaves the empty list.
            Load how;
            how.refresh = true;
            reload(std::move(how));
        });
    } catch (...) {
        internalError(QStringLiteral("deleteThread: ") + AppError::current().describe());
    }
}

void MessageBloC::refreshUnreadCount(std::function<void()> done)
{
    std::weak_ptr<char> alive = alive_;
    const auto finish = [done] {
        if (done) done();
    };
    try {
        messages_->getCountUnreadThread([this, alive, finish](int count) {
            if (alive.lock() && globalStatus_) globalStatus_->setUnreadMessageCount(count);
            finish();
        });
    } catch (...) {
        logger().log(QStringLiteral("refreshUnreadCount: ") + AppError::current().describe());
        finish();
    }
}

void MessageBloC::checkCampaignApprovalStatus()
{
    std::weak_ptr<char> alive = alive_;
    try {
        messages_->checkCampaignApprovalStatus([this, alive](Result<QJsonObject> answer) {
            if (!alive.lock() || answer.isError()) return;
            const QJsonValue status = answer.value().value(QStringLiteral("campaign_status"));
            std::optional<QString> shown;
            if (status.isString() && status.toString() != QLatin1String("approved")) shown = status.toString();
            else if (!status.isString() && !status.isUndefined() && !status.isNull())
                shown = status.toVariant().toString();
            sinkAdd(campaign_, shown);
        });
    } catch (...) {
        logger().log(QStringLiteral("checkCampaignApprovalStatus: ") + AppError::current().describe());
    }
}

void MessageBloC::initRTSubscriptions()
{
    if (!mercure_ || subscribed_) return;
    subscribed_ = true;
    std::weak_ptr<char> alive = alive_;
    try {
        listener_ = mercure_->subscribeMessage([this, alive](const RealTimeEvent&) {
            if (!alive.lock()) return;
            reloadQuietly([this, alive] {
                if (alive.lock()) refreshUnreadCount();
            });
        });
    } catch (...) {
        logger().log(QStringLiteral("initRTSubscriptions: ") + AppError::current().describe());
    }
}

// ---- the call and the number copy ------------------------------------------

void MessageBloC::callAction(CallStartPages& pages, const QString& number, std::function<void()> done)
{
    starter_.callAction(pages, number, QString(), QString(), std::move(done));
}

bool MessageBloC::getDNDStatus()
{
    try {
        return configs_->getNoDisturb();
    } catch (...) {
        return false;
    }
}

void MessageBloC::copyNumber(const MessageThreadItem& item)
{
    const QString number = item.thread.externalPhoneNumber.value_or(QString());
    if (number.isEmpty()) return;
    clipboard_(number);
    sinkAdd(copied_, true);
}

void MessageBloC::disposeOwn()
{
    alive_.reset();
    holding_.cancel();
    sentSub_.cancel();
    marking_.clear();
    if (subscribed_ && mercure_) {
        try {
            mercure_->unsubscribeMessage(listener_);
        } catch (...) {
        }
    }
    campaign_.close();
    copied_.close();
    starter_.dispose();
}

bool MessageBloC::quickActionActive()
{
    return globalStatus_ && globalStatus_->takeNewMessageQuickAction();
}
