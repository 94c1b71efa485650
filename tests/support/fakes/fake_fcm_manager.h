#pragma once

#include "fcm/fcm_manager.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <vector>

// A push-message manager that records the tokens it was asked to remove and
// answers `answer`.
class FakeFCMManager : public FCMManager {
public:
    std::vector<std::optional<QString>> unregistered;
    bool answer = true;
    bool handle = true;

    void unRegisterToken(std::optional<QString> token, std::function<void(bool)> done = {}) override
    {
        unregistered.push_back(token);
        if (done) {
            const bool a = answer;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [done, a] { done(a); }, Qt::QueuedConnection);
        }
    }
    bool shouldHandleNotification(const PushMessage&) override { return handle; }
    PublishSubject<std::optional<PushMessage>>& notificationOnMessageOpenedAppStream() override { return opened; }
    BehaviorSubject<PushMessage>& notificationOnInitialMessageOpenedAppStream() override { return initial; }

    PublishSubject<std::optional<PushMessage>> opened;
    BehaviorSubject<PushMessage> initial;
};
