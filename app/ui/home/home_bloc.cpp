#include "ui/home/home_bloc.h"

#include "access/access_manager.h"
#include "access/device_permission_manager.h"
#include "data/converters/json_text_values.h"
#include "data/converters/message_sms_converter.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "data/network/network_quality_monitor.h"
#include "data/network/network_status_handler.h"
#include "domain/exceptions/app_error.h"
#include "domain/models/base_contact.h"
#include "domain/repository/billing_repository.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/message_repository.h"
#include "domain/repository/user_repository.h"
#include "fcm/fcm_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/common/sign_out_notice.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "sip/sip_call_manager.h"
#include "utils/app_utils.h"
#include "utils/contact_utils.h"
#include "utils/logger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QTimer>

#include <stdexcept>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// A value as the diagnostic lines print it: a text as it is, null for a
// missing value, anything else in its JSON form.
QString printed(const QJsonValue& value)
{
    if (value.isString()) return value.toString();
    if (value.isUndefined() || value.isNull()) return QStringLiteral("null");
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) return QString::number(value.toDouble());
    return QString::fromUtf8(QJsonDocument(value.isObject() ? QJsonDocument(value.toObject())
                                                            : QJsonDocument(value.toArray()))
                                 .toJson(QJsonDocument::Compact));
}

// A required text member of a message event.
QString requiredText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString()) throw std::runtime_error(std::string("\"") + key + "\" is missing or not a text");
    return value.toString();
}

// An optional text member: "" when absent or null.
QString optionalText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return {};
    if (!value.isString()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return value.toString();
}

// The text of a member for the notification: "" unless it is a text.
QString textOrEmpty(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Inside a catch block: what was caught, for a log line.
QString describeCurrent()
{
    return AppError::current().describe();
}

} // namespace

HomeBloC::HomeBloC(std::shared_ptr<MercureRTManager> mercure, std::shared_ptr<CallRepository> callRepository,
                   std::shared_ptr<Logger> logger, std::shared_ptr<AccessManager> accessManager,
                   std::shared_ptr<ContactUtils> contactUtils, std::shared_ptr<UserRepository> userRepository,
                   std::shared_ptr<MessageRepository> messageRepository, std::shared_ptr<FCMManager> fcmManager,
                   std::shared_ptr<ConfigsRepository> configsRepository, std::shared_ptr<SipCallManager> callManager,
                   std::shared_ptr<NetworkStatusHandler> networkStatus,
                   std::shared_ptr<DevicePermissionManager> permissions, std::shared_ptr<BillingRepository> billing,
                   std::shared_ptr<GlobalStatus> globalStatus, std::shared_ptr<NetworkQualityMonitor> quality,
                   Environment environment)
    : mercure_(std::move(mercure)),
      callRepository_(std::move(callRepository)),
      logger_(std::move(logger)),
      accessManager_(std::move(accessManager)),
      contactUtils_(std::move(contactUtils)),
      userRepository_(std::move(userRepository)),
      messageRepository_(std::move(messageRepository)),
      fcmManager_(std::move(fcmManager)),
      configsRepository_(std::move(configsRepository)),
      callManager_(std::move(callManager)),
      networkStatus_(std::move(networkStatus)),
      permissions_(std::move(permissions)),
      billing_(std::move(billing)),
      globalStatus_(std::move(globalStatus)),
      quality_(std::move(quality)),
      env_(std::move(environment))
{
}

// ---- streams ----------------------------------------------------------------

BehaviorSubject<int>& HomeBloC::getUnreadMessageCountStream()
{
    return globalStatus_ ? globalStatus_->unreadMessageStream() : noUnread_;
}

PublishSubject<bool>& HomeBloC::subscriptionForNoTokenStream()
{
    return globalStatus_ ? globalStatus_->requestLogoutRequestStream() : noLogout_;
}

PublishSubject<GlobalStatus::Unit>& HomeBloC::domainChangedStream()
{
    return globalStatus_ ? globalStatus_->domainChangedStream() : noDomainChange_;
}

PublishSubject<std::optional<PushMessage>>& HomeBloC::notificationOnMessageOpenedAppStream()
{
    return fcmManager_ ? fcmManager_->notificationOnMessageOpenedAppStream() : noPushOpened_;
}

BehaviorSubject<PushMessage>& HomeBloC::notificationOnInitialMessageOpenedAppStream()
{
    return fcmManager_ ? fcmManager_->notificationOnInitialMessageOpenedAppStream() : noPushLaunched_;
}

// ---- access, network and quality -------------------------------------------

void HomeBloC::checkPermissions(std::function<void()> done)
{
    try {
        if (accessManager_) accessManager_->determinateAppAccess();
    } catch (...) {
        logger_->log(QStringLiteral("[Home] access check failed: ") + describeCurrent());
    }
    if (done) done();
}

void HomeBloC::initNetworkStatusSubscriptions()
{
    networkStatusSubscription_.cancel();
    if (!networkStatus_ || disposed_) return;
    std::weak_ptr<HomeBloC> weak = weak_from_this();
    networkStatusSubscription_ = networkStatus_->networkStatusStream().listen([weak](const NetworkStatus& status) {
        if (auto self = weak.lock()) self->onNetworkStatus(status);
    });
}

void HomeBloC::onNetworkStatus(NetworkStatus status)
{
    AppToast::Options options;
    options.toastLength = AppToast::Length::longLength;
    if (status == NetworkStatus::none) {
        isOnline_ = false;
        toast(strings().noNetwork(), options);
        return;
    }
    if (!isOnline_) {
        toast(strings().networkAvailable(), options);
        try {
            if (callManager_) callManager_->registerAccount();
        } catch (...) {
            logger_->log(QStringLiteral("[Home] registration after the network returned failed: ") + describeCurrent());
        }
    }
    isOnline_ = true;
}

void HomeBloC::initNetworkQualityMonitor()
{
    qualitySubscription_.cancel();
    reachabilitySubscription_.cancel();
    if (!quality_ || disposed_) return;
    std::weak_ptr<HomeBloC> weak = weak_from_this();
    qualitySubscription_ = quality_->qualityStream().listen([weak](const NetworkQualityInfo& sample) {
        if (auto self = weak.lock()) self->onQuality(sample);
    });
    // The banner stays while no check answers, whatever the time since it
    // came: a toast would say it once and leave nothing on the screen.
    reachability_ = std::make_unique<ServiceReachability>(quality_);
    reachabilitySubscription_ = reachability_->reachableStream().listen([weak](const bool& reachable) {
        if (auto self = weak.lock()) sinkAdd(self->serviceUnreachable_, !reachable);
    });
}

void HomeBloC::onQuality(const NetworkQualityInfo& sample)
{
    if (sample.quality != NetworkQuality::critical) return;
    // No check answered: the banner says so for as long as it lasts.
    if (ServiceReachability::unanswered(sample)) return;
    const QDateTime current = now();
    if (lastSlowNetworkToastAt_ && lastSlowNetworkToastAt_->secsTo(current) <= kSlowNetworkToastSeconds) return;
    lastSlowNetworkToastAt_ = current;
    AppToast::Options options;
    options.toastLength = AppToast::Length::longLength;
    options.gravity = ToastView::Gravity::top;
    options.backgroundColor = QColor::fromRgba(kSlowNetworkToastColor);
    options.textColor = Qt::white;
    options.fontSize = 14;
    toast(QStringLiteral(u"\u26A0\uFE0F  ") + strings().networkTooSlowForCalls(), options);
}

void HomeBloC::toast(const QString& text, const AppToast::Options& options)
{
    if (disposed_) return;
    if (env_.toast) env_.toast(text, options);
    else AppToast::showToast(text, options);
}

QDateTime HomeBloC::now() const
{
    return env_.now ? env_.now() : QDateTime::currentDateTime();
}

// ---- update check, view states, settings -----------------------------------

void HomeBloC::verifyRequireUpdate()
{
    try {
        const QString version = env_.appVersion ? env_.appVersion() : QCoreApplication::applicationVersion();
        if (version.isEmpty()) throw std::runtime_error("the application's version is unknown");
        if (!configsRepository_) throw std::runtime_error("no configuration repository");
        std::weak_ptr<HomeBloC> weak = weak_from_this();
        configsRepository_->verifyAppUpdate(version, [weak](Result<bool> result) {
            auto self = weak.lock();
            if (!self) return;
            if (result.isSuccess()) sinkAdd(self->verifyUpdate_, result.value());
            else self->logger_->log(QStringLiteral("[Home] update check: ") + result.getError().describe());
        });
    } catch (...) {
        logger_->log(QStringLiteral("[Home] update check failed: ") + describeCurrent());
        onError(AppError(strings().internalServerError()));
    }
}

void HomeBloC::init()
{
    if (!callManager_) return;
    std::weak_ptr<HomeBloC> weak = weak_from_this();
    callManager_->setViewCallAction([weak](CallViewState state) {
        if (auto self = weak.lock()) sinkAdd(self->viewState_, state);
    });
}

void HomeBloC::loadCallSettings()
{
    if (!callRepository_) return;
    std::shared_ptr<Logger> logger = logger_;
    callRepository_->getVoiceDestinations([logger](Result<QList<Destination>> result) {
        if (result.isError()) logger->log(QStringLiteral("[Home] voice numbers: ") + result.getError().describe());
    });
}

void HomeBloC::loadSMSSettings()
{
    if (!callRepository_) return;
    std::shared_ptr<Logger> logger = logger_;
    callRepository_->getFavoriteDestination([logger](Result<std::optional<Destination>> result) {
        if (result.isError())
            logger->log(QStringLiteral("[Home] favourite texting number: ") + result.getError().describe());
    });
}

void HomeBloC::checkMenuStatus()
{
    double balance = 0;
    try {
        if (billing_) balance = billing_->getBalanceDue();
    } catch (...) {
        logger_->log(QStringLiteral("[Home] balance due: ") + describeCurrent());
    }
    countMenuStatus(balance);
}

void HomeBloC::checkInitMenuStatus()
{
    if (!billing_) {
        countMenuStatus(0);
        return;
    }
    std::weak_ptr<HomeBloC> weak = weak_from_this();
    billing_->getBalanceDueFromApi([weak](double balance) {
        if (auto self = weak.lock()) self->countMenuStatus(balance);
    });
}

void HomeBloC::countMenuStatus(double balance)
{
    bool denied = false;
    try {
        denied = permissions_ && permissions_->isDeniedPermission();
    } catch (...) {
        denied = false;
    }
    sinkAdd(menuStatus_, (denied ? 1 : 0) + (balance > 0 ? 1 : 0));
}

void HomeBloC::forceLogoutForNoValidToken(std::function<void(bool)> done, std::function<void(const QString&)> notice)
{
    if (!userRepository_) {
        if (done) done(true);
        return;
    }
    std::shared_ptr<Logger> logger = logger_;
    userRepository_->logOut(
        [logger, done, notice](Result<bool> result) {
            if (result.isError()) logger->log(QStringLiteral("[Home] forced sign-out: ") + result.getError().describe());
            // The token was refused: the sign-in page comes whatever the outcome.
            if (notice) notice(SignOutNotice::signedOut(result) ? SignOutNotice::leftBehind(result) : SignOutNotice::failed());
            if (done) done(true);
        },
        false);
}

QString HomeBloC::signedInEmail() const
{
    if (!userRepository_) return {};
    try {
        const Result<User> user = userRepository_->currentUser();
        return user.isSuccess() ? user.value().email.value_or(QString()) : QString();
    } catch (...) {
        return {};
    }
}

void HomeBloC::existContact(const QString& number, std::function<void(std::optional<BaseContact>)> found)
{
    if (!contactUtils_) {
        if (found) found(std::nullopt);
        return;
    }
    contactUtils_->existContactInPhone(number, std::move(found));
}

bool HomeBloC::shouldHandleNotification(const PushMessage& message)
{
    return fcmManager_ && fcmManager_->shouldHandleNotification(message);
}

// ---- real-time message events ----------------------------------------------

void HomeBloC::initRTSubscriptions()
{
    if (disposed_) return;
    std::weak_ptr<HomeBloC> weak = weak_from_this();
    if (messageRepository_ && !conversationsRead_.active()) {
        conversationsRead_ = messageRepository_->listenConversationChanges([weak](const ConversationChange& change) {
            auto self = weak.lock();
            if (self && !self->disposed_ && change.kind == ConversationChange::Kind::read)
                self->checkExistUnreadMessagesInThread();
        });
    }
    if (!mercure_) return;
    try {
        mercure_->subscribeTopics([weak](bool subscribed) {
            auto self = weak.lock();
            if (!self || self->disposed_ || !subscribed) return;
            try {
                self->streamSubscription_ =
                    self->mercure_->eventGlobalStream().listen([weak](const RealTimeEvent& event) {
                        auto self = weak.lock();
                        if (!self) return;
                        self->eventReceivedFromRealTime(event, [weak](bool) {
                            auto self = weak.lock();
                            if (self && self->globalStatus_ && !self->disposed_)
                                self->globalStatus_->setUnreadMessageCount(self->unreadCount_);
                        });
                    });
            } catch (...) {
                self->logger_->log(QStringLiteral("[Home] real-time subscription failed: ") + describeCurrent());
            }
        });
    } catch (...) {
        logger_->log(QStringLiteral("[Home] real-time subscription failed: ") + describeCurrent());
    }
}

void HomeBloC::eventReceivedFromRealTime(const RealTimeEvent& event, std::function<void(bool)> done)
{
    auto answer = [done](bool handled) {
        if (done) done(handled);
    };
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(event.data.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw std::runtime_error("the data is not JSON: " + parseError.errorString().toStdString());
        if (!document.isObject()) throw std::runtime_error("the data is not a JSON object");
        const QJsonObject root = document.object();
        if (root.value(QStringLiteral("eventData")).isObject()) handleThreadEvent(root, answer);
        else handleMessageEvent(root, answer);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Mercure] event not handled: ") + describeCurrent();
        answer(false);
    }
}

void HomeBloC::handleThreadEvent(const QJsonObject& root, std::function<void(bool)> done)
{
    const QJsonObject data = root.value(QStringLiteral("eventData")).toObject();
    const QJsonValue direction = data.value(QStringLiteral("lastMessageDirection"));
    qDebug().noquote() << QStringLiteral("[Mercure] ") + printed(root.value(QStringLiteral("eventName")))
                              + QStringLiteral(" direction=") + printed(direction);
    if (direction.isString() && direction.toString() == QLatin1String("inbound")) {
        if (const std::optional<MessageThread> thread = MessageSmsConverter::messageThreadFromJson(data))
            notifyDesktopThread(*thread);
    }
    readUnreadCount([done] { done(true); });
}

void HomeBloC::handleMessageEvent(const QJsonObject& root, std::function<void(bool)> done)
{
    const QJsonValue directionValue = root.value(QStringLiteral("messageDirection"));
    qDebug().noquote() << QStringLiteral("[Mercure] sms direction=") + printed(directionValue);
    const bool outbound = directionValue.isString() && directionValue.toString() == QLatin1String("outbound");
    const bool inbound = directionValue.isString() && directionValue.toString() == QLatin1String("inbound");

    // Every value the repository takes must read, else the event is not
    // handled and notifies nothing.
    const QString counterpart = requiredText(root, outbound ? "messageTo" : "messageFrom");
    requiredText(root, "messageDirection");
    requiredText(root, "messageUuid");
    const QJsonValue dateValue = root.value(QStringLiteral("messageDate"));
    if (!dateValue.isUndefined() && !dateValue.isNull()) {
        if (!dateValue.isString() || !JsonTextValues::parseIsoDateTime(dateValue.toString()))
            throw std::runtime_error("\"messageDate\" is not a date-time");
    }
    requiredText(root, "messageTo");
    requiredText(root, "messageFrom");
    optionalText(root, "textSlice");
    Q_UNUSED(counterpart);
    if (inbound) notifyDesktopMessage(textOrEmpty(root, "messageFrom"), textOrEmpty(root, "textSlice"));

    if (!messageRepository_) {
        done(true);
        return;
    }
    const MessageRepository::Threads changed = messageRepository_->setNewMessageEventFromRealTime(root);
    if (changed.isEmpty()) {
        done(true);
        return;
    }
    readUnreadCount([done] { done(true); });
}

void HomeBloC::readUnreadCount(std::function<void()> then)
{
    if (!messageRepository_) {
        then();
        return;
    }
    // A burst of events (a replay after the subscription was opened again)
    // asks once: the requests of one turn of the event loop share one read,
    // and those made while it runs share the next.
    countWaiters_.push_back(std::move(then));
    if (!countReading_ && !countScheduled_) scheduleCountRead();
}

void HomeBloC::scheduleCountRead()
{
    countScheduled_ = true;
    std::weak_ptr<HomeBloC> weak = weak_from_this();
    QTimer::singleShot(0, [weak] {
        if (auto self = weak.lock()) self->startCountRead();
    });
}

void HomeBloC::startCountRead()
{
    countScheduled_ = false;
    countReading_ = true;
    std::vector<std::function<void()>> waiters = std::move(countWaiters_);
    countWaiters_.clear();
    std::weak_ptr<HomeBloC> weak = weak_from_this();
    const auto answered = [weak, waiters](std::optional<int> count) {
        auto self = weak.lock();
        if (!self) return;
        self->countReading_ = false;
        if (count) self->unreadCount_ = *count;
        for (const auto& waiter : waiters) waiter();
        if (!self->countWaiters_.empty() && !self->countScheduled_) self->scheduleCountRead();
    };
    try {
        messageRepository_->getCountUnreadThread([answered](int count) { answered(count); });
    } catch (...) {
        logger_->log(QStringLiteral("[Home] unread count failed: ") + describeCurrent());
        answered(std::nullopt);
    }
}

void HomeBloC::checkExistUnreadMessagesInThread()
{
    std::weak_ptr<HomeBloC> weak = weak_from_this();
    readUnreadCount([weak] {
        auto self = weak.lock();
        if (self && self->globalStatus_ && !self->disposed_) self->globalStatus_->setUnreadMessageCount(self->unreadCount_);
    });
}

// ---- desktop message notifications -----------------------------------------

QString HomeBloC::last10(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    return digits.size() > 10 ? digits.right(10) : digits;
}

std::optional<QString> HomeBloC::channelLabel(const std::optional<QString>& channel)
{
    if (!channel) return std::nullopt;
    static const QList<QPair<QString, QString>> labels = {
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
        {QStringLiteral("instagram"), QStringLiteral("Instagram")},
        {QStringLiteral("facebook"), QStringLiteral("Messenger")},
        {QStringLiteral("sms"), QStringLiteral("SMS")},
        {QStringLiteral("google_review"), QStringLiteral("Google")},
        {QStringLiteral("livechat"), QStringLiteral("Live chat")},
    };
    for (const auto& [name, label] : labels)
        if (*channel == name) return label;
    return std::nullopt;
}

HomeBloC::ThreadNotice HomeBloC::threadNotice(const MessageThread& thread)
{
    QString name;
    if (thread.externalName && !thread.externalName->trimmed().isEmpty()) name = *thread.externalName;
    else if (thread.externalPhoneNumber && !thread.externalPhoneNumber->isEmpty())
        name = AppUtils::showPhoneNumberInFormat(*thread.externalPhoneNumber);
    else name = strings().newMessageAction();

    ThreadNotice notice;
    const std::optional<QString> label = channelLabel(thread.lastMessageChannel);
    notice.title = label ? name + QStringLiteral(" · ") + *label : name;
    if (thread.id && !thread.id->isEmpty()) notice.key = *thread.id;
    else if (thread.externalPhoneNumber && !thread.externalPhoneNumber->isEmpty()) notice.key = *thread.externalPhoneNumber;
    else notice.key = name;
    notice.body = thread.lastMessageText.value_or(QString());
    return notice;
}

void HomeBloC::notifyDesktopThread(const MessageThread& thread)
{
    const ThreadNotice notice = threadNotice(thread);
    showMessage(QVariant::fromValue(thread), notice.key, notice.body, notice.title);
}

void HomeBloC::notifyDesktopMessage(const QString& sender, const QString& text)
{
    QString title;
    try {
        const QString digits = last10(sender);
        if (!digits.isEmpty() && messageRepository_) {
            const MessageRepository::Threads threads = messageRepository_->getConversationEntriesFromCache();
            for (const MessageThread& thread : threads) {
                if (last10(thread.externalPhoneNumber.value_or(QString())) != digits) continue;
                if (thread.externalName && !thread.externalName->trimmed().isEmpty()) title = *thread.externalName;
                break;
            }
        }
    } catch (...) {
        title.clear();
    }
    if (title.isEmpty()) title = AppUtils::showPhoneNumberInFormat(sender);
    showMessage(QVariant(sender), sender, text, title);
}

void HomeBloC::showMessage(const QVariant& payload, const QString& key, const QString& body, const QString& title)
{
    if (disposed_) return;
    try {
        if (env_.showMessage) env_.showMessage(payload, key, body, title);
        else if (DesktopIncomingCallNotifier* notifier = DesktopIncomingCallNotifier::instance())
            notifier->showMessage(payload, key, body, title);
    } catch (...) {
        logger_->log(QStringLiteral("[DesktopMessage] show error: ") + describeCurrent());
    }
}

// ---- lifecycle ---------------------------------------------------------------

void HomeBloC::dispose()
{
    disposed_ = true;
    menuStatus_.close();
    verifyUpdate_.close();
    serviceUnreachable_.close();
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
    streamSubscription_.cancel();
    conversationsRead_.cancel();
    qualitySubscription_.cancel();
    reachabilitySubscription_.cancel();
    if (reachability_) reachability_->stop();
    networkStatusSubscription_.cancel();
    viewState_.close();
}
