#include "peer_env.h"
#include "probe_process.h"

#include "data/network/network_status_handler.h"
#include "data/secure/secure_store.h"
#include "platform/core/platform_services.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "sip/ice_connection_state.h"
#include "sip/sip_call_manager.h"
#include "support/fakes/call_manager_fakes.h"
#include "support/fakes/fake_network_status_handler.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/registry_scope.h"
#include "support/process_stall.h"
#include "support/wait.h"
#include "platform/core/media_config.h"
#include "platform/media/audio_device_monitor.h"
#include "platform/media/gst_runtime.h"
#include "support/test_conditions.h"

#include <gst/gst.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

// The newcomer's demo, driven through the registry as the screens will: sign
// in to the local service with the demo account, the call manager registers
// on Kamailio with the SIP account the sign-in stored, calls the demo
// extension (sip-probe answering after a couple of rings with a tone, as
// tests/service/run-dev --telephony starts it), the call connects with its
// audio relayed by coturn, and hangs up.

namespace {

// The demo far end of run-dev --telephony (extension 1090, tone, relay only).
constexpr const char* kDemoExtension = "1090";

struct Levels {
    double sent = 0;
    double received = 0;
    quint64 packets = 0;  // received so far
};

Levels levelsOf(ProbeProcess& p)
{
    static const QRegularExpression re(QStringLiteral("levels #1 sent=([0-9.]+) received=([0-9.]+) packets=(\\d+)"));
    const int from = p.lineCount();
    p.send(QStringLiteral("levels"));
    const int at = p.waitFor({QStringLiteral("levels #1 ")}, 5000, from);
    if (at < 0) return {};
    const auto m = re.match(p.lines().at(at));
    return m.hasMatch() ? Levels{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toULongLong()}
                        : Levels{};
}

class DemoCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"QUORVIX_KAMAILIO_WSS_URL", "QUORVIX_SIP_DOMAIN", "QUORVIX_SIP_PASSWORD",
                              "QUORVIX_TURN_HOST", "QUORVIX_TURN_PORT", "QUORVIX_TURN_USER", "QUORVIX_TURN_PASSWORD",
                              "QUORVIX_TEST_SERVICE_URL", "QUORVIX_CONFIG"}) {
            if (qEnvironmentVariableIsEmpty(v))
                GTEST_FAIL() << v << " is not set: run the tests through tests/peers/with-peers (scripts/test)";
        }
        // As scripts/run: every peer on loopback. The client's microphone and
        // speaker are replaced by a tone and a level meter, so the far end's
        // level shows our audio (the demo itself needs no such variable: a
        // machine without sound devices sends silence; see the test below).
        qputenv("QUORVIX_MEDIA_LOOPBACK", "1");
        qputenv("QUORVIX_MEDIA_TEST_MODE", "1");
        qputenv("SIP_PROBE_TURN_CREDENTIAL", env("QUORVIX_TURN_PASSWORD").toUtf8());
    }

    void TearDown() override
    {
        if (HasFailure()) {
            farEnd.drain();
            std::cerr << "---- far end (sip-probe) ----\n" << farEnd.transcript().toStdString() << std::endl;
        }
    }

    // Starts the demo far end as run-dev does, answering after `rings` seconds.
    void startFarEnd(int answerAfterSeconds)
    {
        const QString turn = QStringLiteral("turn:%1:%2?transport=udp").arg(env("QUORVIX_TURN_HOST"), env("QUORVIX_TURN_PORT"));
        ASSERT_TRUE(farEnd.start(env("QUORVIX_KAMAILIO_WSS_URL"), QString::fromLatin1(kDemoExtension),
                                 env("QUORVIX_SIP_PASSWORD"),
                                 {QStringLiteral("--display-name"), QStringLiteral("Tone demo"),
                                  QStringLiteral("--auto-answer"), QString::number(answerAfterSeconds),
                                  QStringLiteral("--media"), QStringLiteral("tone"), QStringLiteral("--tone"),
                                  QStringLiteral("440"), QStringLiteral("--loopback-ice"), QStringLiteral("--turn"), turn,
                                  QStringLiteral("--turn-user"), env("QUORVIX_TURN_USER"),
                                  QStringLiteral("--turn-credential-env"), QStringLiteral("SIP_PROBE_TURN_CREDENTIAL")}));
        ASSERT_GE(farEnd.waitFor({QStringLiteral(" registered code=200")}), 0);
    }

    ProbeProcess farEnd;
};

// The registry as the program builds it, signed in as the demo account with
// VoIP calling on, and its call manager registered and dialling the demo
// extension until the far end has answered and the media path is up.
struct DemoSession {
    std::optional<RegistryScope> registry;
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::shared_ptr<SipCallManager> manager;
    std::optional<SipConfigModel> account;
    QList<CallViewState> views;
    SipCallModelRef model;
    // Each media-path state the call model showed, in order.
    QList<IceConnectionState> iceStates;
    Subscription sub;
    SipConnectingStatus status = SipConnectingStatus::NONE;
    Subscription statusSub;

    ~DemoSession()
    {
        if (manager) {
            manager->unregister();
            spinFor(500);
            manager->destroy();
        }
        SecureStore::setInstanceForTesting(nullptr);
    }
};

void callTheDemo(DemoSession& s, ProbeProcess& farEnd)
{
    s.registry.emplace(true);
    Injector& injector = s.registry->injector();
    PlatformServices services;
    services.preferences = s.prefs;
    PlatformServices::install(services);
    SecureStore::setInstanceForTesting(std::make_shared<SecureStore>(std::make_shared<InMemorySecureStoreBackend>(), s.prefs));
    // Services whose implementations other parts of the program bring; a
    // build that has them uses its own.
    if (!injector.isRegistered<CallRepository>())
        injector.registerSingleton<CallRepository>([](Injector&) { return std::make_shared<FakeCallRepository>(); });
    if (!injector.isRegistered<NetworkStatusHandler>()) {
        injector.registerSingleton<NetworkStatusHandler>(
            [](Injector&) { return std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::ethernet); });
    }

    // Sign in as the demo account; the sign-in stores the SIP account it received.
    auto users = injector.getDependency<UserRepository>();
    std::optional<Result<LoginModel>> login;
    users->login(QStringLiteral("demo@quorvix.test"), QStringLiteral("Demo-Passw0rd"),
                 [&](Result<LoginModel> r) { login = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return login.has_value(); }, 20000));
    ASSERT_TRUE(login->isSuccess());
    s.account = users->getSIPConfig();
    ASSERT_TRUE(s.account);
    EXPECT_EQ(s.account->user, env("QUORVIX_SIP_DOMAIN")) << "the service hands out accounts on the local Kamailio";
    // VoIP calling as the first sign-in leaves it: VoIP on, cellular off.
    injector.getDependency<ConfigsRepository>()->setSIPCallConfig(true);
    injector.getDependency<ConfigsRepository>()->setDISACallConfig(false);

    s.manager = injector.getDependency<SipCallManager>();
    s.manager->setViewCallAction([&s](CallViewState v) { s.views << v; });
    s.sub = s.manager->getCallStream().listen([&s](const SipCallModelRef& m) {
        s.model = m;
        if (m && m->iceState && (s.iceStates.isEmpty() || s.iceStates.last() != *m->iceState))
            s.iceStates << *m->iceState;
    });
    s.manager->registerAccount();
    s.statusSub = s.manager->getConnectionStream().listen([&s](const SipConnectingStatus& v) { s.status = v; });
    ASSERT_TRUE(waitUntil([&] { return s.status == SipConnectingStatus::CONNECTING; }, 20000));

    // A call action asks for the demo number.
    injector.getDependency<CallRepository>()->notifyInitCall(QString::fromLatin1(kDemoExtension));
    ASSERT_TRUE(waitUntil([&] { return !s.views.isEmpty(); }, 10000));
    EXPECT_EQ(s.views.first(), CallViewState::GO_TO);
    ASSERT_GE(farEnd.waitFor({QStringLiteral("call #1 new direction=incoming user=") + s.account->extension}), 0);
    ASSERT_GE(farEnd.waitFor({QStringLiteral("auto-answer #1")}), 0);
    ASSERT_TRUE(waitUntil([&] { return s.views.contains(CallViewState::IN_PROGRESS_IN); }, 15000));
    ASSERT_TRUE(s.model);
    EXPECT_EQ(s.model->state, CallState::OUTGOING_PROGRESS_IN);
    EXPECT_EQ(s.model->phoneNumber, QString::fromLatin1(kDemoExtension));

    // The media path is up on our side.
    EXPECT_TRUE(waitUntil([&] {
        return s.model && s.model->iceState &&
               (*s.model->iceState == IceConnectionState::connected || *s.model->iceState == IceConnectionState::completed);
    }, 15000));
}

void hangUp(DemoSession& s, ProbeProcess& farEnd)
{
    s.manager->handUpCall(false, {});
    EXPECT_GE(farEnd.waitFor({QStringLiteral("call #1 ended originator=remote")}), 0);
    ASSERT_TRUE(waitUntil([&] { return s.views.last() == CallViewState::NONE; }, 10000));
    EXPECT_EQ(s.model->state, CallState::NONE);
    EXPECT_EQ(s.model->endReason, CallEndReason::hungUp);
}

TEST_F(DemoCall, SignInRegisterCallTheDemoExtensionWithRelayedAudioAndHangUp)
{
    ASSERT_NO_FATAL_FAILURE(startFarEnd(2));
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(callTheDemo(session, farEnd));

    // Relayed on both sides, and the far end hears our tone.
    const int from = farEnd.lineCount();
    farEnd.send(QStringLiteral("pair"));
    EXPECT_GE(farEnd.waitFor({QStringLiteral("pair #1 local=relay remote=relay")}, 5000, from), 0);
    Levels levels;
    for (int attempt = 0; attempt < 40 && levels.received <= 0.05; ++attempt) {
        levels = levelsOf(farEnd);
        if (levels.received <= 0.05) spinFor(250);
    }
    EXPECT_GT(levels.received, 0.05);
    EXPECT_GT(levels.sent, 0.05);

    ASSERT_NO_FATAL_FAILURE(hangUp(session, farEnd));
}

// The program stops for a moment in the middle of the call, longer than the
// silence after which a media path counts as lost (a machine starved of the
// processor, or paused): nothing arrived because nothing ran, so the call
// stays up, its media path is never shown as lost, and the far end hears us
// again once the program runs.
TEST_F(DemoCall, ACallOutlivesAShortStopOfTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(startFarEnd(1));
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(callTheDemo(session, farEnd));
    ASSERT_TRUE(waitUntil([&] { return levelsOf(farEnd).received > 0.05; }, 10000));
    const qsizetype from = session.iceStates.size();

    const int stallMs = MediaConfig().rtpSilenceMs + 1000;
    ASSERT_GE(stallThisProcess(stallMs), stallMs) << "the program was not stopped";

    const quint64 before = levelsOf(farEnd).packets;
    EXPECT_TRUE(waitUntil([&] { return levelsOf(farEnd).packets > before + 50; }, 10000))
        << "the far end receives our packets again";
    // A report that comes late has the silence bound to show.
    spinFor(MediaConfig().rtpSilenceMs);
    QStringList shown;
    bool lost = false;
    for (IceConnectionState state : session.iceStates.mid(from)) {
        shown << iceConnectionStateText(state);
        lost = lost || state == IceConnectionState::disconnected || state == IceConnectionState::failed;
    }
    EXPECT_FALSE(lost) << "the media path was shown as " << shown.join(QStringLiteral(", ")).toStdString()
                       << " after the stop";
    EXPECT_EQ(session.model->state, CallState::OUTGOING_PROGRESS_IN);
    EXPECT_GT(levelsOf(farEnd).received, 0.05) << "the far end hears our tone";

    ASSERT_NO_FATAL_FAILURE(hangUp(session, farEnd));
}

// As on a machine without a sound server: the microphone refuses to open.
// The call stays up, the far end receives our silence, the call model says
// the microphone is missing (the softphone shows it, the manager toasts it).
TEST_F(DemoCall, ACallWhoseMicrophoneIsRefusedStaysUpWithSilenceAndSaysSo)
{
    GstRuntime::ensureInitialised();
    QUORVIX_NEEDS(GstRuntime::hasElement("pulsesrc"), "the PulseAudio elements of GStreamer are not installed");
    // The real engine on "devices": a microphone whose sound server is not
    // there, and an output that plays nowhere.
    qunsetenv("QUORVIX_MEDIA_TEST_MODE");
    AudioDeviceMonitor::instance().setElementFactoryForTesting([](AudioDevice::Kind kind, const QString&) {
        if (kind == AudioDevice::Kind::Output) return gst_element_factory_make("fakesink", nullptr);
        GstElement* refused = gst_element_factory_make("pulsesrc", nullptr);
        g_object_set(refused, "server", "unix:/nonexistent/quorvix-test/native", nullptr);
        return refused;
    });
    struct RestoreDevices {
        ~RestoreDevices() { AudioDeviceMonitor::instance().setElementFactoryForTesting({}); }
    } restore;

    ASSERT_NO_FATAL_FAILURE(startFarEnd(1));
    DemoSession session;
    ASSERT_NO_FATAL_FAILURE(callTheDemo(session, farEnd));
    ASSERT_TRUE(waitUntil([&] { return session.model && session.model->inputMissing; }, 5000));
    EXPECT_FALSE(session.model->outputMissing);

    // Our packets (silence) keep reaching the far end, which goes on sending
    // its tone, past the bound after which a silent media path counts as lost.
    const quint64 before = levelsOf(farEnd).packets;
    spinFor(MediaConfig().rtpSilenceMs + 2000);
    const Levels levels = levelsOf(farEnd);
    EXPECT_GT(levels.packets, before + 100) << "the far end receives our packets";
    EXPECT_LT(levels.received, 0.01) << "the far end hears silence";
    EXPECT_GT(levels.sent, 0.05);
    EXPECT_EQ(session.model->state, CallState::OUTGOING_PROGRESS_IN);
    ASSERT_TRUE(session.model->iceState);
    EXPECT_TRUE(*session.model->iceState == IceConnectionState::connected ||
                *session.model->iceState == IceConnectionState::completed);
    EXPECT_TRUE(session.model->inputMissing);

    ASSERT_NO_FATAL_FAILURE(hangUp(session, farEnd));
}

} // namespace
