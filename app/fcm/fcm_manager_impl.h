#pragma once

#include "fcm/fcm_manager.h"
#include "fcm/push_messaging_service.h"

#include <QObject>
#include <QStringList>

#include <memory>

class Logger;
class UserAPI;

class FCMManagerImpl : public FCMManager {
public:
    static constexpr int kRecentKeys = 20;

    // `pushService` builds the platform's push-messaging service the first
    // time a token is needed.
    FCMManagerImpl(std::shared_ptr<UserAPI> userApi, std::shared_ptr<Logger> logger,
                   std::function<std::shared_ptr<PushMessagingService>()> pushService);

    void unRegisterToken(std::optional<QString> token, std::function<void(bool)> done = {}) override;
    bool shouldHandleNotification(const PushMessage& message) override;
    PublishSubject<std::optional<PushMessage>>& notificationOnMessageOpenedAppStream() override { return opened_; }
    BehaviorSubject<PushMessage>& notificationOnInitialMessageOpenedAppStream() override { return initial_; }

    // The message id when it has one; else conversation, sender, receiver and
    // body (or message, or timestamp) joined with "|", "null" for an absent value.
    static QString notificationKey(const PushMessage& message);

private:
    void removeOnServer(const std::optional<QString>& token, const std::function<void(bool)>& done);
    void answer(const std::function<void(bool)>& done, bool value);

    std::shared_ptr<UserAPI> userApi_;
    std::shared_ptr<Logger> logger_;
    std::function<std::shared_ptr<PushMessagingService>()> makePushService_;
    std::shared_ptr<PushMessagingService> pushService_;
    QStringList recentKeys_;
    PublishSubject<std::optional<PushMessage>> opened_;
    BehaviorSubject<PushMessage> initial_;
    QObject context_;
};
