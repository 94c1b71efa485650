#pragma once

#include "domain/models/base_contact.h"
#include "domain/models/destination.h"
#include "domain/models/message.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/call_start/call_starter.h"
#include "ui/message/conversation/conversation_draft_keeper.h"
#include "ui/message/conversation/channel_checks.h"
#include "ui/message/conversation/message_item.h"
#include "ui/ui_model/file_selected_model.h"
#include "utils/prepared_copies.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/publish_subject.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class AccessManager;
class CallRepository;
class CallStartPages;
class ConfigsRepository;
class ContactUtils;
class DevicePermissionManager;
class DisaCallManager;
class Logger;
class MercureRTManager;
class MessageRepository;
class QWidget;

// The controller of one open conversation with one external number: its
// messages (the cached copy, then the newest 50, then older pages of 50 with
// duplicates dropped by id; the conversation is created on the service when
// the screen opened without one), a reload of the newest 50 on each
// real-time event of this conversation, the rows (MessageItem), sending
// (the channel's checks, a local copy shown at once, then the upload and the
// post in the background, the copy marked "sent" or "failed" with the
// reason, and sent again on request), the pending attachments and the
// conversation's draft, deleting a message, the number's business contact,
// the number copy and the call actions.
//
// Local copies of messages still being sent, and those whose send failed,
// stay in the list when a reload replaces it (merged by id): the service's
// copy of the same id takes their place once it has one. A reload replaces
// the newest messages it brings and keeps the older pages shown below them.
class ConversationBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    using Clipboard = std::function<void(const QString& text)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int kPageSize = 50;

    ConversationBloC(std::shared_ptr<MessageRepository> messageRepository, std::shared_ptr<Logger> logger,
                     std::shared_ptr<CallRepository> callRepository, std::shared_ptr<MercureRTManager> mercure,
                     std::shared_ptr<ConfigsRepository> configsRepository,
                     std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
                     std::shared_ptr<ContactUtils> contactUtils,
                     std::shared_ptr<DevicePermissionManager> permissionManager,
                     CallStarter::TimerFactory timers = nullptr, Clipboard clipboard = nullptr, Clock clock = nullptr);

    // --- What the screen sets when it opens

    // An empty text counts as none: the first server load creates it.
    void setConversationUuid(const QString& uuid);
    const std::optional<QString>& conversationUuid() const { return conversationUuid_; }
    void setExternalName(const QString& name) { externalName_ = name; }
    // Normalised to +1 and ten digits for a US number.
    void setExternalPhoneNumber(const QString& number);

    // --- Opening

    // The domain's favourite texting number (none on an error answer, or
    // when the service names none); its uuid is kept for sending. Asked of
    // the service once: calls while it is asked wait for that answer, later
    // ones get it at once (a failed answer is asked again).
    void loadDefaultDestination(std::function<void(std::optional<Destination>)> done = nullptr);
    void checkCampaignApprovalStatus();
    void checkProviderAuthStatus();
    // The time-out checks of the conversation's providers ("bandwidth" is
    // never asked); only with a conversation.
    void checkProviderTimeOut(const QStringList& providers);
    void findQuorvixContact(const QString& number);
    void initRTSubscriptions();

    // --- Loading

    // The cached copy of the newest messages; only with a conversation.
    void loadFromCache(std::function<void()> done = nullptr);
    // The newest 50 the first time (creating the conversation when there is
    // none), then the next older page each time.
    void getConversationMessages(std::function<void()> done = nullptr);
    // The newest 50 again, merged into the list: they replace what the list
    // held of that range; older pages loaded before stay (unless the newest
    // page is the whole conversation, or no longer reaches them). Reloads
    // asked while one runs are merged into one more after it.
    void refreshConversation(std::function<void()> done = nullptr);
    // Whether a real-time event (its decoded data) concerns this
    // conversation: the conversation it names, else its counterpart number.
    bool concerns(const QJsonObject& event) const;
    // The rows of `messages` (newest first).
    QList<MessageItem> getMessagesItems(const QList<Message>& messages) const;
    const QList<Message>& messages() const { return messages_; }

    // --- Sending

    // Sends `text` with the pending attachments on `channelKey`. Answers
    // whether the local copy was shown: the composer is cleared only then.
    // On a channel the service's checks refuse, the copy is shown failed
    // with the reason (and can be sent again); without a conversation or a
    // default number nothing is shown and the reason is published.
    bool sendNewSms(const QString& channelKey, const std::optional<QString>& contactId, const QString& text);
    // Shows `message` at the newest end.
    void setNewMessage(const Message& message);
    // Sends a failed local copy again, as it was (same text, channel and
    // attachments); nothing for another message.
    void retrySend(const QString& localId);
    bool canRetry(const QString& localId) const { return retries_.contains(localId); }

    // --- The draft: the text typed and the attachments picked, kept for the
    // conversation until sent or the client quits.

    // The text typed now (the screen tells each change).
    void setDraftText(const QString& text) { draft_.setText(text); }
    // The draft kept for this conversation: its attachments are pending
    // again and its text is answered for the composer. From then on the
    // draft is kept when the controller is disposed, or by keepDraft(),
    // unless the account signed out or the domain changed since.
    QString restoreDraft();
    void keepDraft();

    // --- Attachments

    // Asks for one file (over `dialogParent`) and adds it to the pending
    // attachments as MessageAttachment allows (pictures prepared for MMS);
    // a file refused is said why, once.
    void pickFile(QWidget* dialogParent = nullptr);
    // Adds the file at `path` as pickFile() does after the dialog.
    void attachFile(const QString& path);
    void removeAttach(const FileSelectedModel& file);
    void deleteAttach();
    bool selectAttach() const { return !attachedFiles_.value().isEmpty(); }

    // --- Messages, the contact, the number

    void deleteMessage(const Message& message, std::function<void()> done = nullptr);
    void copyNumber(const QString& number);
    void refreshContactName(const QString& name);
    const std::optional<BaseContact>& contact() const { return contact_; }

    // --- Calls

    void callAction(CallStartPages& pages, const QString& number, const std::optional<QString>& contactId,
                    const QString& name, std::function<void()> done = nullptr);
    const AccessManager& access() const { return *access_; }

    // --- State and streams

    // A message was sent or a real-time event reloaded the list.
    bool changed() const { return changed_; }
    const QList<QJsonObject>& providerTimeouts() const { return checks_.timeouts(); }
    const std::optional<QString>& favoriteDestinationNumberUuid() const { return favoriteDestination_; }

    BehaviorSubject<QList<MessageItem>>& listMessageStream() { return items_; }
    BehaviorSubject<bool>& paginationLoadingStream() { return paginationLoading_; }
    BehaviorSubject<bool>& fullScreenLoadingStream() { return fullScreenLoading_; }
    BehaviorSubject<QList<FileSelectedModel>>& attachedFilesStream() { return attachedFiles_; }
    BehaviorSubject<CallStarter::ConnectionRecord>& connectionStream() { return starter_.connectionStream(); }
    BehaviorSubject<bool>& copiedPhoneNumber() { return copied_; }
    BehaviorSubject<QString>& newContactNameStream() { return contactName_; }
    // Each older-page load that found nothing older: the screen says
    // "End of conversation".
    PublishSubject<bool>& endOfConversationStream() { return endOfConversation_; }

    void dispose() override;

private:
    void createConversation(std::function<void(std::optional<QString>)> done);
    // Asks the service with `ask`; `use` takes the answer. A failure is only
    // logged: the screen works without it.
    template <typename T, typename Ask>
    void askQuietly(const QString& what, Ask ask, std::function<void(const T&)> use);
    void reload();
    void finishReload();
    // Replaces the list with `received` (the service's newest), keeping the
    // local copies it does not hold yet, and shows it.
    void replaceMessages(const QList<Message>& received);
    // Holds `next` as the list; the prepared copies only messages left showed go.
    void setMessages(QList<Message> next);
    void publishItems();
    // The held message of that id, if any.
    Message* messageOf(const QString& id);
    void unexpected(const QString& where);

    std::shared_ptr<MessageRepository> messages_repo_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<CallRepository> calls_;
    std::shared_ptr<MercureRTManager> mercure_;
    std::shared_ptr<ConfigsRepository> configs_;
    std::shared_ptr<AccessManager> access_;
    std::shared_ptr<ContactUtils> contactUtils_;
    Clipboard clipboard_;
    Clock clock_;
    CallStarter starter_;

    QList<Message> messages_;
    std::optional<QString> conversationUuid_;
    QString externalName_;
    QString externalPhoneNumber_;
    std::optional<QString> favoriteDestination_;
    bool loadedOnce_ = false;
    bool changed_ = false;
    ChannelChecks checks_;
    std::optional<BaseContact> contact_;
    // Ids of local copies shown and not yet on the service: still sending,
    // or failed.
    std::set<QString> localCopies_;
    // The prepared picture copies picked here and not yet removed.
    std::shared_ptr<PreparedCopies> copies_ = std::make_shared<PreparedCopies>();
    // What each local copy sent, for a retry, until the service has it.
    struct Outgoing {
        QString channelKey, text, conversationUuid, localNumberUuid;
        QStringList files;
    };
    std::map<QString, Outgoing> retries_;
    // Shows local copy `localId` as on its way (`show`) and posts it once
    // the channels' checks have answered: a new message and a retry alike.
    void dispatch(const QString& localId, const Outgoing& outgoing, const std::function<void()>& show);
    // Sends it; on a channel the checks refuse it is marked failed with the
    // reason instead, and nothing is sent.
    void post(const QString& localId, const Outgoing& outgoing);
    // Why a local copy could not be sent, by its id.
    std::map<QString, QString> sendErrors_;
    // The favourite number's answer: asked, and those waiting for it.
    bool destinationAsked_ = false;
    std::optional<std::optional<Destination>> destination_;
    QList<std::function<void(std::optional<Destination>)>> destinationWaiting_;
    // One reload at a time; one more after it collects the asks meanwhile.
    bool reloading_ = false;
    bool reloadAgain_ = false;
    QList<std::function<void()>> reloadDone_;
    QList<std::function<void()>> reloadAgainDone_;
    ConversationDraftKeeper draft_;
    bool subscribed_ = false;
    quint64 listener_ = 0;  // our real-time listener, while subscribed_
    bool disposed_ = false;

    BehaviorSubject<QList<MessageItem>> items_{QList<MessageItem>()};
    BehaviorSubject<bool> paginationLoading_;
    BehaviorSubject<bool> fullScreenLoading_;
    BehaviorSubject<QList<FileSelectedModel>> attachedFiles_{QList<FileSelectedModel>()};
    BehaviorSubject<bool> copied_;
    BehaviorSubject<QString> contactName_;
    PublishSubject<bool> endOfConversation_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
