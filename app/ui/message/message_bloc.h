#pragma once

#include "domain/models/message_filter_type.h"
#include "domain/models/message_thread.h"
#include "ui/base/list_view/paged_list_bloc.h"
#include "ui/call_start/call_starter.h"
#include "ui/message/message_thread_item.h"
#include "utils/rx/behavior_subject.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class AccessManager;
class CallRepository;
class CallStartPages;
class ConfigsRepository;
class DevicePermissionManager;
class DisaCallManager;
class GlobalStatus;
class MercureRTManager;
class MessageRepository;

// The controller of the conversations page: the conversations of every
// channel, paged from MessageRepository under the search text and one
// filter (MessageFilterType), pins, unread marks, deletes, the texting
// campaign's status, a reload on every real-time conversation event, the
// number of unread conversations on GlobalStatus, and the row menu's call
// and number copy.
//
// Loads (PagedListBloC): a first page, a search, a filter or a reload
// supersede every request before them, and only the latest answer sets the
// rows; one further page at a time, none once a further page added
// nothing (until the next first page). The rows are messageConversationEntriesStream,
// the first-page flag fullScreenLoadingStream, the further-page flag
// isLoadingStream, failures errorMessageStream.
class MessageBloC : public PagedListBloC<MessageThread, MessageThreadItem> {
public:
    using Clipboard = std::function<void(const QString& text)>;

    MessageBloC(std::shared_ptr<MessageRepository> messageRepository, std::shared_ptr<Logger> logger,
                std::shared_ptr<MercureRTManager> mercure, std::shared_ptr<AccessManager> accessManager,
                std::shared_ptr<CallRepository> callRepository, std::shared_ptr<DisaCallManager> disaCallManager,
                std::shared_ptr<ConfigsRepository> configsRepository, std::shared_ptr<GlobalStatus> globalStatus,
                std::shared_ptr<DevicePermissionManager> permissionManager, CallStarter::TimerFactory timers = nullptr,
                Clipboard clipboard = nullptr);

    // --- The list

    // Takes over the repository's last search text, then loads the first
    // page and refreshes the unread count (neither waited for). From then on
    // a message sent in any conversation reloads the first page.
    void init();

    // The search text sent with every load; the page shows it again when
    // it opens.
    const QString& searchTerm() const { return terms(); }
    void setSearchTerm(const QString& text) { setTerms(text); }
    // The text typed in the search field becomes the search text (see
    // searchTermsOf()) and the first page is loaded.
    void searchTyped(const QString& typed) { search(typed); }
    // The search text for a typed text: a leading "+1" is dropped, and a
    // leading "+" before anything else; other texts are kept whole.
    static QString messageSearchTerms(const QString& typed);

    MessageFilterType currentFilter() const { return currentFilter_; }
    // The access flags the row menus are built from.
    const AccessManager& access() const { return *access_; }

    // The first page (full-screen flag) or the next page (paging flag).
    void getMessageConversationEntries(bool isPagination = false);
    // Whether a further page may still add conversations.
    bool hasMorePages() const { return !exhausted_; }
    // The list was scrolled (or its rows do not fill the view: `atEnd`
    // true); the next page when at the end and none is loading.
    void scrolled(bool atEnd)
    {
        if (atEnd && !isLoading()) getMessageConversationEntries(true);
    }
    // The first page again from the service; an empty answer leaves the
    // rows shown. `showSimmer`: with the full-screen flag.
    void refreshMessageConversationEntries(bool showSimmer = false, std::function<void()> done = nullptr);
    void selectAllAction(std::function<void()> done = nullptr);
    // `done` gets whether a list was published.
    void selectUnreadOnlyAction(std::function<void(bool)> done = nullptr);
    void pinedMessageConversationEntries();
    void messageConversationEntriesByChannel(MessageFilterType channel);

    BehaviorSubject<QList<MessageThreadItem>>& messageConversationEntriesStream() { return itemsStream(); }
    // The rows last published, with the local changes of rows since
    // (markAsLocalRead(), threadOpened()). The page's empty state reads it.
    const QList<MessageThreadItem>& heldItems() const { return held_; }

    // --- Row actions

    void pinUnpinAction(const MessageThreadItem& item);
    // Marks the conversation unread on the service, then in the rows; a
    // conversation already marked, or being marked, is not asked again.
    void markAsLocalUnread(const MessageThreadItem& item);
    // Clears the unread mark in the rows (the service is not told); the
    // row as it now is, or none when nothing changed.
    std::optional<MessageThreadItem> markAsLocalRead(const MessageThreadItem& item);
    // A row was opened: its unread messages count as seen (or its unread
    // mark is cleared) in the rows, without telling the service; the row
    // as it now is, or none when nothing changed.
    std::optional<MessageThreadItem> threadOpened(const MessageThreadItem& item);
    // The conversation the user has open now (none when closed). Its
    // messages are read as they arrive: a list answered before the open
    // conversation fetched them still shows it without unread messages.
    void conversationShown(const std::optional<QString>& id) { shownId_ = id; }
    // Deletes the conversation on the service, then loads the first page
    // again; after the last conversation went, the rows are empty.
    void deleteThread(const MessageThread& thread);

    // Asks the number of unread conversations and publishes it on
    // GlobalStatus.
    void refreshUnreadCount(std::function<void()> done = nullptr);
    // Whether a new message was asked for from outside the page (the
    // status bus's one-shot flag); reading clears it.
    bool quickActionActive();

    // The campaign status while the texting campaign is not approved;
    // none when it is.
    void checkCampaignApprovalStatus();
    BehaviorSubject<std::optional<QString>>& campaignApprovalStream() { return campaign_; }

    // Every real-time conversation event reloads the first page (no
    // loading flag, failures only logged), then the unread count.
    void initRTSubscriptions();

    // --- The call and the number copy of a row

    // The call decision on a conversation's number (VoIP, cellular after
    // the mobile number's verification, or the notice that neither is on).
    void callAction(CallStartPages& pages, const QString& number, std::function<void()> done = nullptr);
    bool getSIPConfig() { return starter_.getSIPConfig(); }
    bool getCellularConfig() { return starter_.getCellularConfig(); }
    bool getDNDStatus();
    CallStarter::VerificationRequirement existPhoneNumberConfiguration()
    {
        return starter_.existPhoneNumberConfiguration();
    }
    bool requestCallPermission() { return starter_.requestCallPermission(); }
    void initSipCall(const QString& number) { starter_.initSipCall(number, QString()); }
    void disaCall(const QString& number, std::function<void()> done = nullptr)
    {
        starter_.disaCall(number, QString(), std::move(done));
    }
    // {"phone", "contact" (""), "domainCallerId"} while a cellular request runs.
    BehaviorSubject<CallStarter::ConnectionRecord>& connectionStream() { return starter_.connectionStream(); }
    CallStarter& callStarter() { return starter_; }

    // Copies the conversation's number; copiedStream then gets true. An
    // empty number is not copied.
    void copyNumber(const MessageThreadItem& item);
    BehaviorSubject<bool>& copiedStream() { return copied_; }

protected:
    void fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh) override;
    bool hasListAccess() const override;
    MessageThreadItem makeItem(const MessageThread& thread, int index) const override;
    bool showsModel(const MessageThread& thread) const override;
    QString searchTermsOf(const QString& typed) const override { return messageSearchTerms(typed); }
    void disposeOwn() override;
    void reloadFirstPage() override;

private:
    // A first-page load under the current search and filter.
    void reload(Load how);
    // The first page again without a loading flag, failures only logged;
    // then `then`.
    void reloadQuietly(std::function<void()> then = nullptr);
    // The position of the conversation `id` in the rows; -1 when absent.
    static qsizetype rowOf(const QList<MessageThreadItem>& rows, const std::optional<QString>& id);
    // Changes the held row of `item` with `change` (when it answers true)
    // without publishing the rows.
    std::optional<MessageThreadItem> changeRow(const MessageThreadItem& item,
                                               const std::function<bool(MessageThread&)>& change);

    std::shared_ptr<MessageRepository> messages_;
    std::shared_ptr<MercureRTManager> mercure_;
    std::shared_ptr<AccessManager> access_;
    std::shared_ptr<ConfigsRepository> configs_;
    std::shared_ptr<GlobalStatus> globalStatus_;
    Clipboard clipboard_;
    CallStarter starter_;
    MessageFilterType currentFilter_ = MessageFilterType::all;
    // A further page added nothing: no further page until page 1 loads again.
    bool exhausted_ = false;
    // Conversations whose unread mark is on its way to the service.
    std::set<QString> marking_;
    std::optional<QString> shownId_;
    QList<MessageThreadItem> held_;
    Subscription holding_;
    Subscription sentSub_;
    BehaviorSubject<std::optional<QString>> campaign_;
    BehaviorSubject<bool> copied_;
    bool subscribed_ = false;
    quint64 listener_ = 0;  // our real-time listener, while subscribed_
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
