#include "data/api/user_api.h"
#include "domain/exceptions/server_exception.h"
#include "fcm/desktop_push_messaging_service.h"
#include "fcm/fcm_manager_impl.h"
#include "support/fakes/recording_logger.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace {

// The users API as far as the push token goes; the other calls are not used.
class FakeUserAPI : public UserAPI {
public:
    QStringList removed;
    std::optional<AppError> failure;
    bool answer = true;

    void unRegisterFCMToken(const QString& token, Answer<bool> ok, OnFailure failed) override
    {
        removed << token;
        if (failure) failed(*failure);
        else ok(answer);
    }

    void authentication(const QString&, const QString&, const QString&, const QString&, Answer<LoginModel>,
                        OnFailure) override { ADD_FAILURE(); }
    void twoFactorCheckCode(const QString&, const QString&, const QString&, const QString&, const QString&,
                            Answer<LoginModel>, OnFailure) override { ADD_FAILURE(); }
    void addTwoFactorTrustedDevice(const QString&, const QString&, Answer<bool>, OnFailure) override { ADD_FAILURE(); }
    void basicRefreshToken(const QString&, const QString&, Answer<bool>, OnFailure) override { ADD_FAILURE(); }
    void getUser(Answer<User>, OnFailure) override { ADD_FAILURE(); }
    void changeDomain(const QString&, Answer<LoginModel>, OnFailure) override { ADD_FAILURE(); }
    void biometricRegister(const QString&, Answer<bool>, OnFailure) override { ADD_FAILURE(); }
    void passwordCheck(const QString&, Answer<bool>, OnFailure) override { ADD_FAILURE(); }
    void resetPasswordRequest(const QString&, Answer<bool>, OnFailure) override { ADD_FAILURE(); }
};

class TokenPushService : public PushMessagingService {
public:
    explicit TokenPushService(std::optional<QString> t) : token(std::move(t)) {}
    void getToken(std::function<void(std::optional<QString>)> done) override
    {
        ++asked;
        done(token);
    }
    std::optional<QString> token;
    int asked = 0;
};

class FCMManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeUserAPI> api = std::make_shared<FakeUserAPI>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<PushMessagingService> push = std::make_shared<DesktopPushMessagingService>();
    int pushServicesBuilt = 0;
    FCMManagerImpl manager{api, logger, [this] {
                               ++pushServicesBuilt;
                               return push;
                           }};

    bool unregister(std::optional<QString> token)
    {
        std::optional<bool> result;
        manager.unRegisterToken(std::move(token), [&](bool r) { result = r; });
        EXPECT_FALSE(result) << "answered on the event loop";
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    static PushMessage message(QString id, QMap<QString, QString> data = {}) { return PushMessage{std::move(id), std::move(data)}; }
};

TEST_F(FCMManagerTest, TheStoredTokenIsRemovedOnTheServer)
{
    EXPECT_TRUE(unregister(QStringLiteral("tok-1")));
    EXPECT_EQ(api->removed, QStringList{"tok-1"});
    EXPECT_EQ(pushServicesBuilt, 0) << "the push service is not needed for a given token";
    api->answer = false;
    EXPECT_FALSE(unregister(QStringLiteral("tok-2")));
}

TEST_F(FCMManagerTest, WithoutATokenThePushServiceIsAskedAndNothingIsSentWhenItHasNone)
{
    EXPECT_FALSE(unregister(std::nullopt));
    EXPECT_FALSE(unregister(QString()));
    EXPECT_TRUE(api->removed.isEmpty());
    EXPECT_EQ(pushServicesBuilt, 1) << "obtained once and kept";
    EXPECT_TRUE(logger->errors.isEmpty());

    auto withToken = std::make_shared<TokenPushService>(QStringLiteral("device-tok"));
    push = withToken;
    FCMManagerImpl other(api, logger, [this] { return push; });
    bool result = false;
    other.unRegisterToken(std::nullopt, [&](bool r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result; }));
    EXPECT_EQ(api->removed, QStringList{"device-tok"});
}

TEST_F(FCMManagerTest, AFailureIsRecordedWithoutTheTokenAndAnswersFalse)
{
    api->failure = AppError::of(ServerException(404, QStringLiteral("Not found"), QStringLiteral("/api/devtoken/{token}")));
    EXPECT_FALSE(unregister(QStringLiteral("secret-device-token")));
    ASSERT_EQ(logger->errors.size(), 1);
    EXPECT_FALSE(logger->errors[0].contains(QStringLiteral("secret-device-token")));
}

TEST_F(FCMManagerTest, NotificationKeys)
{
    struct Case {
        const char* name;
        PushMessage message;
        QString key;
    };
    const Case cases[] = {
        {"the message id", message("m-1", {{"conversation_uuid", "c"}}), "m-1"},
        {"conversation and message", message("", {{"conversation_uuid", "c"}, {"message", "m"}}), "c|null|null|m"},
        {"body before message", message("", {{"fromNumber", "+1"}, {"toNumber", "+2"}, {"body", "b"}, {"message", "m"}}),
         "null|+1|+2|b"},
        {"timestamp when there is no text", message("", {{"conversation_uuid", "c"}, {"timestamp", "17"}}),
         "c|null|null|17"},
        {"nothing at all", message(""), "null|null|null|null"},
    };
    for (const Case& c : cases) EXPECT_EQ(FCMManagerImpl::notificationKey(c.message), c.key) << c.name;
}

TEST_F(FCMManagerTest, TheSameNotificationIsHandledOnceAmongTheLast20)
{
    EXPECT_TRUE(manager.shouldHandleNotification(message("m-1")));
    EXPECT_FALSE(manager.shouldHandleNotification(message("m-1")));

    const PushMessage first = message("", {{"conversation_uuid", "c0"}, {"message", "hi"}});
    FCMManagerImpl fresh(api, logger, [this] { return push; });
    EXPECT_TRUE(fresh.shouldHandleNotification(first));
    for (int i = 1; i < 20; ++i) EXPECT_TRUE(fresh.shouldHandleNotification(message(QStringLiteral("k%1").arg(i))));
    EXPECT_FALSE(fresh.shouldHandleNotification(first)) << "20 keys: the first is still remembered";
    EXPECT_TRUE(fresh.shouldHandleNotification(message("k20")));  // the 21st key drops the first
    EXPECT_TRUE(fresh.shouldHandleNotification(first));
    EXPECT_FALSE(fresh.shouldHandleNotification(message("k20")));
}

} // namespace
