#pragma once

#include "data/global_status/global_status.h"
#include "data/network/network_quality_info.h"
#include "data/network/network_status.h"
#include "data/network/service_reachability.h"
#include "domain/models/message_thread.h"
#include "domain/models/real_time_event.h"
#include "fcm/push_message.h"
#include "sip/call_view_state.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/base/notices/app_toast.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/publish_subject.h"
#include "utils/rx/subscription.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AccessManager;
class BillingRepository;
class CallRepository;
class ConfigsRepository;
class ContactUtils;
class DevicePermissionManager;
class FCMManager;
class Logger;
class MercureRTManager;
class MessageRepository;
class NetworkQualityMonitor;
class NetworkStatusHandler;
class SipCallManager;
class UserRepository;
struct BaseContact;

// The home shell's controller. It draws nothing; it gives the home page the
// role check its wiring depends on, the offline / back-online / slow-network
// toasts and a new SIP registration when the network returns, the required
// update check, the settings badge, the call manager's view states, the
// forced sign-out, and the real-time message events: the unread count on the
// status bus and a desktop notification for each new inbound message.
//
// Everything runs on the event loop; no operation reports an error to the
// page (failures are logged). After dispose() every late answer is dropped.
//
// A service handed over as null (a registry of tests without it) is skipped:
// its steps do nothing.
class HomeBloC : public BaseBloC,
                 public LoadingBloC,
                 public ErrorHandlerBloC,
                 public std::enable_shared_from_this<HomeBloC> {
public:
    // Shows or replaces the desktop notification of a conversation:
    // payload, key, body, title.
    using MessageNotifier =
        std::function<void(const QVariant& payload, const QString& key, const QString& body, const QString& title)>;
    using Toaster = std::function<void(const QString& text, const AppToast::Options& options)>;

    // What the controller takes from the desktop; every member that is left
    // empty uses the process's own (the clock, AppToast, the desktop
    // notifier, the application's version).
    struct Environment {
        std::function<QDateTime()> now;
        Toaster toast;
        MessageNotifier showMessage;
        std::function<QString()> appVersion;
    };

    // The slow-network toast is shown again only after this many seconds.
    static constexpr int kSlowNetworkToastSeconds = 120;
    // The slow-network toast's background.
    static constexpr QRgb kSlowNetworkToastColor = 0xFFD32F2F;

    HomeBloC(std::shared_ptr<MercureRTManager> mercure, std::shared_ptr<CallRepository> callRepository,
             std::shared_ptr<Logger> logger, std::shared_ptr<AccessManager> accessManager,
             std::shared_ptr<ContactUtils> contactUtils, std::shared_ptr<UserRepository> userRepository,
             std::shared_ptr<MessageRepository> messageRepository, std::shared_ptr<FCMManager> fcmManager,
             std::shared_ptr<ConfigsRepository> configsRepository, std::shared_ptr<SipCallManager> callManager,
             std::shared_ptr<NetworkStatusHandler> networkStatus,
             std::shared_ptr<DevicePermissionManager> permissions, std::shared_ptr<BillingRepository> billing,
             std::shared_ptr<GlobalStatus> globalStatus, std::shared_ptr<NetworkQualityMonitor> quality,
             Environment environment = {});

    // --- Streams for the page

    // The call manager's view states (after init()); replays the latest.
    BehaviorSubject<CallViewState>& stream() { return viewState_; }
    // Whether this version must be updated; false until the check answers.
    BehaviorSubject<bool>& verifyUpdateStream() { return verifyUpdate_; }
    // The settings badge (0 to 2).
    BehaviorSubject<int>& notificationMenuStatusStream() { return menuStatus_; }
    // True while the service cannot be reached (after
    // initNetworkQualityMonitor()): the page's banner.
    BehaviorSubject<bool>& serviceUnreachableStream() { return serviceUnreachable_; }
    // Unread conversations, from the status bus.
    BehaviorSubject<int>& getUnreadMessageCountStream();
    // Logout requests raised by the data layer when the server rejects the
    // access token (only those raised while listening).
    PublishSubject<bool>& subscriptionForNoTokenStream();
    PublishSubject<GlobalStatus::Unit>& domainChangedStream();
    // Push taps: nothing feeds them on this platform.
    PublishSubject<std::optional<PushMessage>>& notificationOnMessageOpenedAppStream();
    BehaviorSubject<PushMessage>& notificationOnInitialMessageOpenedAppStream();

    // --- Operations

    // Recomputes the access flags; `done` runs when they are set.
    void checkPermissions(std::function<void()> done = {});
    // (Re)subscribes to connectivity changes: "You are offline :(" for every
    // offline value, "You are back :)" and a SIP registration when a
    // connection returns.
    void initNetworkStatusSubscriptions();
    // (Re)subscribes to call-quality samples: the slow-network toast for a
    // critical sample that a check answered, at most once in 121 seconds;
    // while no check answers, serviceUnreachableStream() instead, until one
    // answers again.
    void initNetworkQualityMonitor();
    // Asks whether this version must be updated; the answer goes to
    // verifyUpdateStream().
    void verifyRequireUpdate();
    // Registers the view-state callback with the call manager.
    void init();
    // Loads the voice numbers / the favourite texting number so later
    // screens find them cached; failures are only logged.
    void loadCallSettings();
    void loadSMSSettings();
    // The settings badge from the balance due held in memory / fetched.
    void checkMenuStatus();
    void checkInitMenuStatus();
    // Signs out without removing the push token; `done` gets true whatever
    // the outcome.
    // `notice` gets, before `done`, what the sign-in page should say (what
    // was left on this computer, or that the sign-out failed); empty for a
    // clean sign-out.
    void forceLogoutForNoValidToken(std::function<void(bool)> done, std::function<void(const QString&)> notice = {});
    // The signed-in user's e-mail address; empty when none is stored.
    QString signedInEmail() const;
    // The computer's contact of a number: none on this platform.
    void existContact(const QString& number, std::function<void(std::optional<BaseContact>)> found);
    bool shouldHandleNotification(const PushMessage& message);

    // --- Real-time message events

    // Subscribes to the hub and handles each event; after each one the
    // unread count is published on the status bus. The events of a burst
    // share one read of the count. A conversation read (its newest messages
    // fetched, wherever it is open) reads the count again too.
    void initRTSubscriptions();
    // `done` gets true when the event could be read, false otherwise.
    void eventReceivedFromRealTime(const RealTimeEvent& event, std::function<void(bool)> done = {});
    // Reads the unread count again (on the event loop, with any other read
    // asked for meanwhile) and publishes it.
    void checkExistUnreadMessagesInThread();

    int unreadCount() const { return unreadCount_; }
    bool isOnline() const { return isOnline_; }
    // The page reads and clears it once it has wired the message taps.
    bool pushListenersPending = true;

    void dispose() override;

    // --- Helpers (public for their tests)

    // The decimal digits of `text`, at most the last ten.
    static QString last10(const QString& text);
    // The label of a conversation's channel in a notification title; none for
    // an unknown channel.
    static std::optional<QString> channelLabel(const std::optional<QString>& channel);
    // Title and key of a conversation's notification.
    struct ThreadNotice {
        QString title;
        QString key;
        QString body;
    };
    static ThreadNotice threadNotice(const MessageThread& thread);

private:
    void onNetworkStatus(NetworkStatus status);
    void onQuality(const NetworkQualityInfo& sample);
    void toast(const QString& text, const AppToast::Options& options);
    void notifyDesktopThread(const MessageThread& thread);
    void notifyDesktopMessage(const QString& sender, const QString& text);
    void showMessage(const QVariant& payload, const QString& key, const QString& body, const QString& title);
    void handleThreadEvent(const QJsonObject& root, std::function<void(bool)> done);
    void handleMessageEvent(const QJsonObject& root, std::function<void(bool)> done);
    void readUnreadCount(std::function<void()> then);
    void scheduleCountRead();
    void startCountRead();
    void countMenuStatus(double balance);
    QDateTime now() const;

    std::shared_ptr<MercureRTManager> mercure_;
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<AccessManager> accessManager_;
    std::shared_ptr<ContactUtils> contactUtils_;
    std::shared_ptr<UserRepository> userRepository_;
    std::shared_ptr<MessageRepository> messageRepository_;
    std::shared_ptr<FCMManager> fcmManager_;
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<SipCallManager> callManager_;
    std::shared_ptr<NetworkStatusHandler> networkStatus_;
    std::shared_ptr<DevicePermissionManager> permissions_;
    std::shared_ptr<BillingRepository> billing_;
    std::shared_ptr<GlobalStatus> globalStatus_;
    std::shared_ptr<NetworkQualityMonitor> quality_;
    Environment env_;

    int unreadCount_ = 0;
    // The unread-count read: those waiting for the next one, whether it is
    // scheduled, and whether one is running.
    std::vector<std::function<void()>> countWaiters_;
    bool countScheduled_ = false;
    bool countReading_ = false;
    bool isOnline_ = true;
    std::optional<QDateTime> lastSlowNetworkToastAt_;
    bool disposed_ = false;

    BehaviorSubject<CallViewState> viewState_;
    BehaviorSubject<bool> verifyUpdate_{false};
    BehaviorSubject<int> menuStatus_{0};
    BehaviorSubject<bool> serviceUnreachable_{false};
    // Fallbacks when the build registers no status bus or push manager.
    BehaviorSubject<int> noUnread_{0};
    PublishSubject<bool> noLogout_;
    PublishSubject<GlobalStatus::Unit> noDomainChange_;
    PublishSubject<std::optional<PushMessage>> noPushOpened_;
    BehaviorSubject<PushMessage> noPushLaunched_;

    Subscription streamSubscription_;
    Subscription conversationsRead_;
    Subscription qualitySubscription_;
    std::unique_ptr<ServiceReachability> reachability_;
    Subscription reachabilitySubscription_;
    Subscription networkStatusSubscription_;
};
