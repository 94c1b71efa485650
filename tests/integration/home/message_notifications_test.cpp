// The home shell's controller against the local service and its hub: a
// customer's message reaches the service, the hub pushes the conversation,
// the desktop notifier shows it (on a notification server of the test's own
// bus) unless the window is in front, and the unread count that the
// Conversations badge shows is published.
#include "integration/messages/hub_subscriber.h"
#include "integration/messages/messages_fixture.h"

#include "data/dao/user_dao_impl.h"
#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "data/mercure_rt/mercure_rt_manager_impl.h"
#include "data/secure/secure_store.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "support/fakes/fake_notification_server.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_window_manager.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/manual_timer.h"
#include "support/private_bus.h"
#include "ui/home/home_bloc.h"

namespace {

class HomeMessageNotificationsTest : public MessagesServiceFixture {
protected:
    void SetUp() override
    {
        MessagesServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
        server = std::make_unique<FakeNotificationServer>(bus.connect());
        ASSERT_TRUE(server->start());
        notifier = std::make_unique<DesktopIncomingCallNotifier>(bus.connect(), window);
        notifier->init({});
        ASSERT_TRUE(notifier->isInitialized());
        DesktopIncomingCallNotifier::setInstance(notifier.get());
        spinFor(100);  // the server's capabilities arrive
    }
    void TearDown() override
    {
        if (bloc) bloc->dispose();
        bloc.reset();
        probe.cancel();
        hub.manager.reset();
        DesktopIncomingCallNotifier::setInstance(nullptr);
        notifier.reset();
        server.reset();
        MessagesServiceFixture::TearDown();
    }

    // The controller as the registry builds it, with the services this test
    // has (the process's notifier is the one of this test).
    std::shared_ptr<HomeBloC> makeBloc()
    {
        return std::make_shared<HomeBloC>(hub.manager, nullptr, logger, nullptr, nullptr, nullptr, repo, nullptr, nullptr,
                                          nullptr, networkStatus, nullptr, nullptr, status, nullptr);
    }

    // A customer writes in `conversation`; the event's id.
    QString inbound(const char* conversation, const QString& text)
    {
        return controlCall("POST", ApiRoute("/_test/conversations/inbound"),
                           {{QStringLiteral("token"), accessToken()},
                            {QStringLiteral("conversation"), QString::fromUtf8(conversation)},
                            {QStringLiteral("text"), text}})
            .toObject()[QStringLiteral("event")]
            .toString();
    }
    // The notifications shown with `title` (the hub's topic may carry other
    // tests' events too).
    QList<FakeNotificationServer::Request> shownWith(const QString& title) const
    {
        QList<FakeNotificationServer::Request> out;
        for (const FakeNotificationServer::Request& r : server->requests)
            if (r.summary == title) out << r;
        return out;
    }
    bool seen(const QString& eventId)
    {
        return waitUntil([&] { return std::find(seenIds.begin(), seenIds.end(), eventId) != seenIds.end(); });
    }

    PrivateBus bus;
    std::shared_ptr<FakeWindowManager> window = std::make_shared<FakeWindowManager>();
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<DesktopIncomingCallNotifier> notifier;

    HubSubscriber hub;
    std::shared_ptr<HomeBloC> bloc;
    std::vector<QString> seenIds;
    Subscription probe;
};

TEST_F(HomeMessageNotificationsTest, AnInboundMessageNotifiesAndBumpsTheUnreadBadge)
{
    const LoginModel login = signInIsolated();
    ASSERT_TRUE(login.realTimeConfiguration);
    MercureRTManagerImpl& manager = hub.build(*login.realTimeConfiguration, tls, logger);
    probe = manager.eventGlobalStream().listen([this](const RealTimeEvent& e) { seenIds.push_back(e.id); });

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
    EXPECT_EQ(status->unreadMessageStream().value(), 8);

    // With the window in front: no notification, the badge still follows.
    window->focused = true;
    const QString first = inbound("cv-wa-0002", QStringLiteral("Tomorrow at 9?"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(seen(first));
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 9; }))
        << "count now " << status->unreadMessageStream().value();
    spinFor(200);
    EXPECT_TRUE(shownWith(QString::fromUtf8("Bruno Baker \xC2\xB7 WhatsApp")).isEmpty());

    // In the background: the conversation's notification, its name and text
    // as plain text.
    window->focused = false;
    const QString second = inbound("cv-sms-0007", QStringLiteral("<b>Order</b> ready & paid"));
    const QString title = QString::fromUtf8("N\xC3\xBA\xC3\xB1" "ez & Sons #2 Supply \xC2\xB7 SMS");
    ASSERT_TRUE(waitUntil([&] { return !shownWith(title).isEmpty(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 10; }))
        << "count now " << status->unreadMessageStream().value();
    ASSERT_EQ(shownWith(title).size(), 1);
    const FakeNotificationServer::Request shown = shownWith(title).front();
    EXPECT_EQ(shown.body, QStringLiteral("&lt;b&gt;Order&lt;/b&gt; ready &amp; paid"));

    // A click on it hands the conversation to the page.
    QVariant opened;
    notifier->setOnMessageOpen([&](const QVariant& payload) { opened = payload; });
    spinFor(100);  // the reply with the server's id has arrived
    server->invokeAction(shown.id, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return opened.isValid(); }, 5000));
    ASSERT_EQ(opened.metaType(), QMetaType::fromType<MessageThread>());
    EXPECT_EQ(opened.value<MessageThread>().id, QStringLiteral("cv-sms-0007"));
    EXPECT_EQ(opened.value<MessageThread>().externalPhoneNumber, QStringLiteral("+17865550123"));

    // After dispose nothing more is shown or counted.
    bloc->dispose();
    const QString third = inbound("cv-wa-0002", QStringLiteral("Or 10?"));
    ASSERT_TRUE(seen(third));
    spinFor(300);
    EXPECT_TRUE(shownWith(QString::fromUtf8("Bruno Baker \xC2\xB7 WhatsApp")).isEmpty());
}

} // namespace
