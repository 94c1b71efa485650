// The home shell's controller against the local service and its hub: a
// customer's message reaches the service, the hub pushes the conversation,
// the controller asks for a desktop notification and publishes the unread
// count that the Conversations badge shows.
#include "integration/messages/messages_fixture.h"

#include "data/dao/user_dao_impl.h"
#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "data/mercure_rt/mercure_rt_manager_impl.h"
#include "data/secure/secure_store.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/manual_timer.h"
#include "ui/home/home_bloc.h"

namespace {

struct Notice {
    QVariant payload;
    QString key;
    QString body;
    QString title;
};

class HomeMessageNotificationsTest : public MessagesServiceFixture {
protected:
    void TearDown() override
    {
        if (bloc) bloc->dispose();
        bloc.reset();
        probe.cancel();
        manager.reset();
        MessagesServiceFixture::TearDown();
    }

    std::shared_ptr<HomeBloC> makeBloc()
    {
        HomeBloC::Environment env;
        env.showMessage = [this](const QVariant& payload, const QString& key, const QString& body,
                                 const QString& title) { notices.push_back({payload, key, body, title}); };
        return std::make_shared<HomeBloC>(manager, nullptr, logger, nullptr, nullptr, nullptr, repo, nullptr, nullptr,
                                          nullptr, networkStatus, nullptr, nullptr, status, nullptr, env);
    }

    std::shared_ptr<InMemorySecureStoreBackend> backend = std::make_shared<InMemorySecureStoreBackend>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    SecureStore store{backend, prefs};
    std::shared_ptr<UserDaoImpl> storedUser = std::make_shared<UserDaoImpl>(&store, prefs);
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MercureRTManagerImpl> manager;
    std::shared_ptr<HomeBloC> bloc;
    std::vector<Notice> notices;
    std::vector<QString> seenIds;
    Subscription probe;
};

TEST_F(HomeMessageNotificationsTest, AnInboundMessageNotifiesAndBumpsTheUnreadBadge)
{
    const LoginModel login = signInIsolated();
    ASSERT_TRUE(login.realTimeConfiguration);
    storedUser->saveRealTimeConfiguration(*login.realTimeConfiguration);
    const QSslConfiguration ssl = tls;
    manager = std::make_shared<MercureRTManagerImpl>(
        storedUser, logger,
        [ssl](const RealTimeConfiguration& c, const QString& lastEventId) {
            return std::make_shared<MercureHubClientImpl>(c, ssl, lastEventId);
        },
        std::make_unique<ManualOneShotTimer>(clock));
    probe = manager->eventGlobalStream().listen([this](const RealTimeEvent& e) { seenIds.push_back(e.id); });

    bloc = makeBloc();
    // The page's first count, then the subscription.
    bloc->checkExistUnreadMessagesInThread();
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 8; }));
    bloc->initRTSubscriptions();

    // Live once a probe published now reaches the hub's subscription. The
    // probe is no conversation event: it notifies nothing.
    const QString topic = login.realTimeConfiguration->topics.value(0);
    ASSERT_TRUE(waitUntil([&] {
        controlCall("POST", ApiRoute("/_test/publish"),
                    {{QStringLiteral("topic"), topic}, {QStringLiteral("data"), QStringLiteral("{\"probe\": true}")}});
        return waitUntil([&] { return !seenIds.empty(); }, 300);
    }));
    spinFor(200);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(status->unreadMessageStream().value(), 8);

    // A customer writes in a conversation that had nothing unread.
    controlCall("POST", ApiRoute("/_test/conversations/inbound"),
                {{QStringLiteral("token"), accessToken()},
                 {QStringLiteral("conversation"), QStringLiteral("cv-wa-0002")},
                 {QStringLiteral("text"), QStringLiteral("<b>Tomorrow</b> at 9?")}});
    ASSERT_TRUE(waitUntil([&] { return !notices.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 9; }))
        << "count now " << status->unreadMessageStream().value();
    ASSERT_EQ(notices.size(), 1u);
    const Notice& notice = notices.front();
    EXPECT_EQ(notice.title, QString::fromUtf8("Bruno Baker \xC2\xB7 WhatsApp"));
    // The text goes on as it came; the notifier shows it as plain text.
    EXPECT_EQ(notice.body, QStringLiteral("<b>Tomorrow</b> at 9?"));
    EXPECT_EQ(notice.key, QStringLiteral("cv-wa-0002"));
    ASSERT_EQ(notice.payload.metaType(), QMetaType::fromType<MessageThread>());
    EXPECT_EQ(notice.payload.value<MessageThread>().externalPhoneNumber, QStringLiteral("+13055550177"));

    // After dispose nothing more is shown or counted.
    bloc->dispose();
    const size_t before = seenIds.size();
    controlCall("POST", ApiRoute("/_test/conversations/inbound"),
                {{QStringLiteral("token"), accessToken()},
                 {QStringLiteral("conversation"), QStringLiteral("cv-wa-0002")},
                 {QStringLiteral("text"), QStringLiteral("Or 10?")}});
    ASSERT_TRUE(waitUntil([&] { return seenIds.size() > before; }));
    spinFor(300);
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace
