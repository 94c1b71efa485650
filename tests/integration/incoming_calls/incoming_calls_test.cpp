#include "sipp_process.h"

#include "access/access_manager_impl.h"
#include "access/device_permission_manager_impl.h"
#include "data/secure/secure_store.h"
#include "sip/desktop/audio_test_engine.h"
#include "sip/desktop/desktop_audio_test.h"
#include "sip/desktop/desktop_call_services_impl.h"
#include "sip/desktop/desktop_call_waiting.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "sip/desktop/desktop_incoming_call_window.h"
#include "sip/desktop/desktop_ringtone.h"
#include "sip/sip_call_manager_impl.h"
#include "sip/sip_stack_agent_impl.h"
#include "sip/sip_ua_helper.h"
#include "sip_test_media/test_media_session.h"
#include "support/fakes/call_manager_fakes.h"
#include "support/fakes/fake_notification_server.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_sound_player.h"
#include "support/fakes/fake_window_manager.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/fakes/stub_user_repository.h"
#include "support/private_bus.h"
#include "support/wait.h"
#include "utils/one_shot_timer_impl.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSslCertificate>

#include <gtest/gtest.h>

#include <iostream>

// sipp calls the account the call manager registered on Kamailio: the call
// rings with the ringtone, the desktop notification and the compact card;
// the notification's Accept answers it; a second call waits with the waiting
// tone while the first is up. The desktop services are the real ones, on a
// notification server of a private bus, a recorded window and silent players.

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

class NoAudioTest : public AudioTestEngine {
public:
    bool start(Mode, const QString&, const QString&, QString* error) override
    {
        if (error) *error = QStringLiteral("no audio test here");
        return false;
    }
    void stop() override {}
    void setLevelListener(std::function<void(double)>) override {}
};

class IncomingCallsAgainstKamailio : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"QUORVIX_KAMAILIO_WSS_URL", "QUORVIX_KAMAILIO_UDP_PORT", "QUORVIX_SIP_DOMAIN",
                              "QUORVIX_SIP_PASSWORD", "QUORVIX_TEST_CA_CERT"}) {
            if (qEnvironmentVariableIsEmpty(v))
                GTEST_FAIL() << v << " is not set: run the tests through tests/peers/with-peers (scripts/test)";
        }
        ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
        server = std::make_unique<FakeNotificationServer>(bus.connect());
        ASSERT_TRUE(server->start());
        notifier = std::make_unique<DesktopIncomingCallNotifier>(bus.connect(), wm);
        notifier->init({});
        ASSERT_TRUE(notifier->isInitialized());

        users = std::make_shared<StubUserRepository>();
        User user;
        user.roles = {QStringLiteral("ROLE_EXTENSION_CALL")};
        users->user = Result<User>::success(user);
        extension = QStringLiteral("in%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
        users->sipConfig = SipConfigModel{extension, env("QUORVIX_SIP_PASSWORD"), env("QUORVIX_SIP_DOMAIN")};
        access = std::make_shared<AccessManagerImpl>([this]() -> std::shared_ptr<UserRepository> { return users; });
        access->determinateAppAccess();

        QFile caFile(env("QUORVIX_TEST_CA_CERT"));
        ASSERT_TRUE(caFile.open(QIODevice::ReadOnly));
        helper = std::make_shared<SipUAHelper>(
            std::make_unique<SipStackAgentImpl>(std::make_shared<TestMediaSessionFactory>()), std::function<bool()>{},
            QSslCertificate::fromData(caFile.readAll()));

        DesktopCallServicesImpl::Services services;
        services.notifier = notifier.get();
        services.window = &window;
        services.ringtone = &ringtone;
        services.callWaiting = &waiting;
        services.audioTest = &audioTest;
        desktop = std::make_shared<DesktopCallServicesImpl>(services);

        prefs = std::make_shared<FakePreferences>();
        store = std::make_shared<SecureStore>(std::make_shared<InMemorySecureStoreBackend>(), prefs);
        SipCallManagerImpl::Environment environment;
        environment.accessManager = [this] { return access; };
        environment.webSocketUrl = [](const QString&) { return env("QUORVIX_KAMAILIO_WSS_URL"); };
        environment.credentialCache = std::make_shared<SipCredentialCache>(store.get(), prefs);
        environment.notice = [](const QString&) {};
        environment.observeApplicationState = false;
        environment.desktop = desktop;
        manager = std::make_unique<SipCallManagerImpl>(users, std::make_shared<FakeCallRepository>(),
                                                       std::make_shared<FakeContactUtils>(),
                                                       std::make_shared<RecordingLogger>(), configs,
                                                       std::make_shared<DevicePermissionManagerImpl>(), helper,
                                                       environment);
        callSub = manager->getCallStream().listen([this](const SipCallModelRef& m) { model = m; });
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cerr << "server requests: " << server->requests.size() << std::endl;
            for (SippProcess* s : {&first, &second}) std::cerr << s->output().toStdString() << std::endl;
        }
        callSub.cancel();
        if (manager) {
            manager->unregister();
            spinFor(300);
            manager.reset();
        }
    }

    QString kamailioUdp() const { return QStringLiteral("127.0.0.1:") + env("QUORVIX_KAMAILIO_UDP_PORT"); }
    CallState state() const { return model ? model->state : CallState::NONE; }

    PrivateBus bus;
    std::unique_ptr<FakeNotificationServer> server;
    std::shared_ptr<FakeWindowManager> wm = std::make_shared<FakeWindowManager>();  // not in front
    std::unique_ptr<DesktopIncomingCallNotifier> notifier;
    DesktopIncomingCallWindow window{wm};
    std::shared_ptr<FakeSoundPlayer::Log> ringLog = std::make_shared<FakeSoundPlayer::Log>();
    std::shared_ptr<FakeSoundPlayer::Log> waitLog = std::make_shared<FakeSoundPlayer::Log>();
    DesktopRingtone ringtone{FakeSoundPlayer::factory(ringLog)};
    DesktopCallWaiting waiting{[] { return std::make_unique<OneShotTimerImpl>(); }, FakeSoundPlayer::factory(waitLog)};
    DesktopAudioTest audioTest{std::make_shared<NoAudioTest>(), nullptr};
    std::shared_ptr<DesktopCallServicesImpl> desktop;

    QString extension;
    std::shared_ptr<StubUserRepository> users;
    std::shared_ptr<AccessManagerImpl> access;
    std::shared_ptr<FakeConfigsRepository> configs = std::make_shared<FakeConfigsRepository>();
    std::shared_ptr<SipUAHelper> helper;
    std::shared_ptr<FakePreferences> prefs;
    std::shared_ptr<SecureStore> store;
    std::unique_ptr<SipCallManagerImpl> manager;
    SipCallModelRef model;
    Subscription callSub;
    SippProcess first;
    SippProcess second;
};

TEST_F(IncomingCallsAgainstKamailio, RingsNotifiesIsAnsweredFromTheNotificationAndASecondCallWaits)
{
    manager->registerAccount();
    ASSERT_TRUE(waitUntil([&] { return manager->connectionStatus() == SipConnectingStatus::CONNECTING; }, 20000));

    // sipp calls the account: it rings, the notification and the card appear.
    ASSERT_TRUE(first.start(QStringLiteral("uac_call"),
                            {QStringLiteral("-s"), extension, QStringLiteral("-key"), QStringLiteral("caller"),
                             QStringLiteral("ann")},
                            kamailioUdp()));
    ASSERT_TRUE(waitUntil([&] { return state() == CallState::INCOMING; }, 15000));
    EXPECT_TRUE(ringtone.isRinging());
    EXPECT_EQ(ringLog->plays, QStringList{QStringLiteral("sounds/ringtone_desktop.wav (loop)")});
    ASSERT_TRUE(waitUntil([&] { return !server->requests.isEmpty(); }, 5000));
    const FakeNotificationServer::Request shown = server->requests.first();
    EXPECT_TRUE(shown.body.contains(QStringLiteral("ann"))) << shown.body.toStdString();
    EXPECT_TRUE(shown.actions.contains(QStringLiteral("accept")));
    EXPECT_TRUE(shown.actions.contains(QStringLiteral("decline")));
    EXPECT_TRUE(window.isActive()) << "the compact card is up";

    // Accept on the notification answers: sipp gets its 200 OK.
    server->invokeAction(shown.id, QStringLiteral("accept"));
    ASSERT_TRUE(waitUntil([&] { return state() == CallState::OUTGOING_PROGRESS_IN; }, 15000));
    EXPECT_FALSE(ringtone.isRinging());
    EXPECT_FALSE(window.isActive());
    EXPECT_TRUE(wm->focused) << "the window came back in front";

    // A second call while the first is up waits, with the waiting tone.
    ASSERT_TRUE(second.start(QStringLiteral("uac_call_rejected"),
                             {QStringLiteral("-s"), extension, QStringLiteral("-key"), QStringLiteral("caller"),
                              QStringLiteral("bob")},
                             kamailioUdp()));
    ASSERT_TRUE(waitUntil([&] { return waiting.waitingCall().has_value(); }, 15000));
    EXPECT_EQ(waiting.waitingCall()->number, QStringLiteral("bob"));
    EXPECT_TRUE(waiting.isBeeping());
    EXPECT_GE(waitLog->plays.size(), 1);
    EXPECT_EQ(model->phoneNumber, QStringLiteral("ann")) << "the current call is still the first";

    // Rejected from the softphone's waiting-call card: 486 for it only.
    waiting.rejectWaiting();
    EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !waiting.waitingCall().has_value(); }, 10000));
    EXPECT_FALSE(waiting.isBeeping());
    EXPECT_EQ(state(), CallState::OUTGOING_PROGRESS_IN);

    manager->handUpCall(false, {});
    EXPECT_EQ(first.waitForExit(), 0) << first.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return state() == CallState::NONE; }, 10000));
}

} // namespace
