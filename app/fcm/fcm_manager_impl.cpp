/*
 * Deletes this device's push token through the users API and filters out repeated push messages by
 * key. unRegisterToken() takes the token it is given or asks a lazily built push service for one,
 * and both paths meet in removeOnServer(). Outcomes go through answer(), which queues the caller's
 * callback on context_. That same context_ tells late replies whether the manager still exists.
 */
#include "fcm/fcm_manager_impl.h"

#include "data/api/user_api.h"
#include "utils/logger.h"

#include <QMetaObject>
#include <QPointer>

FCMManagerImpl::FCMManagerImpl(std::shared_ptr<UserAPI> userApi, std::shared_ptr<Logger> logger,
                               std::function<std::shared_ptr<PushMessagingService>()> pushService)
    : userApi_(std::move(userApi)), logger_(std::move(logger)), makePushService_(std::move(pushService))
{
}

void FCMManagerImpl::unRegisterToken(std::optional<QString> token, std::function<void(bool)> done)
{
    try {
        // An empty token counts as absent, so the device's own token is looked up instead.
        if (token && !token->isEmpty()) {
            removeOnServer(token, done);
            return;
        }
        if (!pushService_) pushService_ = makePushService_();
        // This pointer turns null when context_ is destroyed with the manager, so the lambda can
        // check it before touching `this`.
        QPointer<QObject> alive(&context_);
        pushService_->getToken([this, alive, done](std::optional<QString> deviceToken) {
            if (!alive) return;
            removeOnServer(deviceToken, done);
        });
    } catch (...) {
        logger_->error(QStringLiteral("[FCMManager] unRegisterToken failed: ")
                       + AppError::current().describe());
        answer(done, false);
    }
}

void FCMManagerImpl::removeOnServer(const std::optional<QString>& token, const std::function<void(bool)>& done)
{
    if (!token || token->isEmpty()) {
        answer(done, false);
        return;
    }
    QPointer<QObject> alive(&context_);
    // The catch below covers what the call itself throws; errors the API reports later arrive in
    // the second lambda.
    try {
        userApi_->unRegisterFCMToken(
            *token,
            [this, alive, done](bool removed) {
                if (alive) answer(done, removed);
            },
            [this, alive, done](const AppError& error) {
                if (!alive) return;
                // The token itself stays out of the report.
                logger_->error(QStringLiteral("[FCMManager] unRegisterToken failed: ") + error.describe());
                answer(done, false);
            });
    } catch (...) {
        logger_->error(QStringLiteral("[FCMManager] unRegisterToken failed: ") + AppError::current().describe());
        answer(done, false);
    }
}

// Queued even when the outcome is known at once, so `done` does not run before unRegisterToken()
// returns to its caller. Qt drops the queued call if context_ is destroyed first.
void FCMManagerImpl::answer(const std::function<void(bool)>& done, bool value)
{
    if (!done) return;
    QMetaObject::invokeMethod(&context_, [done, value] { done(value); }, Qt::QueuedConnection);
}

// Without a message id, data holding only fromNumber "100" and message "hi" gives
// "null|100|null|hi".
QString FCMManagerImpl::notificationKey(const PushMessage& message)
{
    if (!message.messageId.isEmpty()) return message.messageId;
    auto value = [&](const char* key) -> std::optional<QString> {
        const auto it = message.data.constFind(QString::fromLatin1(key));
        if (it == message.data.constEnd()) return std::nullopt;
        return *it;
    };
    const auto text = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
    // The fallbacks apply only when a key is absent: a body that is present but empty is used as
    // it is.
    std::optional<QString> body = value("body");
    if (!body) body = value("message");
    if (!body) body = value("timestamp");
    return QStringList{text(value("conversation_uuid")), text(value("fromNumber")), text(value("toNumber")),
                       text(body)}
        .join(QLatin1Char('|'));
}

bool FCMManagerImpl::shouldHandleNotification(const PushMessage& message)
{
    const QString key = notificationKey(message);
    // A repeat does not move its key to the end of the list, so a key is forgotten after 20 newer
    // distinct keys, however often it came again.
    if (recentKeys_.contains(key)) return false;
    recentKeys_.append(key);
    while (recentKeys_.size() > kRecentKeys) recentKeys_.removeFirst();
    return true;
}
