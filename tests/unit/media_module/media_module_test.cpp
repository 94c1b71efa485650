/*
 * Exercises the media module, which is loaded on demand, and the Lazy classes that stand in front
 * of its engines. The first tests load the real module and check that it is loaded once, that a
 * preload also sets GStreamer up, and that settings made before an engine exists reach it. The
 * MissingMediaModule tests point the loader at a path that does not exist and check how each Lazy
 * class reports the failure. The module's state is shared by the whole process, so tests reset it
 * through MediaModuleScope, and those that need GStreamer untouched run in a child process.
 */
#include "media/lazy_audio_device_engine.h"
#include "media/lazy_audio_player.h"
#include "media/lazy_audio_test_engine.h"
#include "media/lazy_media_session_factory.h"
#include "media/lazy_sound_player.h"
#include "media/media_module.h"
#include "media/media_module_factories.h"
#include "platform/media/gst_runtime.h"
#include "platform/media/media_session_factory_impl.h"
#include "platform/media/media_session_impl.h"
#include "sip/desktop/audio_device_engine_impl.h"
#include "sip/desktop/audio_test_engine_impl.h"
#include "sip/desktop/qt_sound_player.h"
#include "support/child_test.h"
#include "support/wait.h"
#include "ui/base/audio/qt_audio_player.h"

#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each test starts from a module not yet loaded (the file loaded, if any,
// stays mapped); `path` empty is the application library's own folder.
class MediaModuleScope {
public:
    // The reset happens at both ends: on entry to start unloaded with the wanted path, on exit so
    // that a bad path does not reach the next test.
    explicit MediaModuleScope(const QString& path = {}) { MediaModule::resetForTest(path); }
    ~MediaModuleScope() { MediaModule::resetForTest({}); }
};

TEST(MediaModule, IsFoundNextToTheApplicationLibraryAndHandsOutTheEngineImplementations)
{
    MediaModuleScope scope;
    EXPECT_TRUE(QFileInfo(MediaModule::path()).isAbsolute());
    const MediaModuleFactories* module = MediaModule::factories();
    ASSERT_NE(module, nullptr) << MediaModule::error().toStdString();
    EXPECT_TRUE(MediaModule::error().isEmpty());
    // Each factory call makes a temporary that lives to the end of its statement. The cast tells
    // the real engine class from any other implementation of the same interface.
    EXPECT_NE(dynamic_cast<QtSoundPlayer*>(module->soundPlayer().get()), nullptr);
    EXPECT_NE(dynamic_cast<QtAudioPlayer*>(module->audioPlayer().get()), nullptr);
    EXPECT_NE(dynamic_cast<AudioDeviceEngineImpl*>(module->audioDeviceEngine().get()), nullptr);
    EXPECT_NE(dynamic_cast<AudioTestEngineImpl*>(module->audioTestEngine().get()), nullptr);
}

TEST(MediaModule, APreloadAndAFirstUseRacingLoadItOnce)
{
    MediaModuleScope scope;
    MediaModule::preload();
    // Nothing waits for the preload here, so this call may come while the load is still running.
    // The same pointer after another preload shows that the table was not replaced.
    const MediaModuleFactories* first = MediaModule::factories();
    ASSERT_NE(first, nullptr);
    MediaModule::preload();
    EXPECT_EQ(MediaModule::factories(), first);
}

// In a process of their own, where nothing has set GStreamer up yet.

// The preload leaves GStreamer set up: the first call does not pay for it
// on the UI thread.
TEST(MediaModuleChild, PreloadSetsGStreamerUp)
{
    QUORVIX_CHILD_ONLY();
    MediaModuleScope scope;
    // GStreamer is set up once for the whole process, so this holds only where no earlier test has
    // loaded the module.
    ASSERT_FALSE(GstRuntime::initialised());
    MediaModule::preload();
    // The preload works on another thread; without this wait the check below could run before
    // GStreamer is ready.
    MediaModule::finishPreload();
    EXPECT_TRUE(GstRuntime::initialised());
}

// A quit right after the preload started waits for it before the
// application's clean-up, and the program ends normally.
TEST(MediaModuleChild, QuitDuringThePreload)
{
    QUORVIX_CHILD_ONLY();
    ASSERT_FALSE(GstRuntime::initialised());
    MediaModule::preload();
    // The timer fires once exec() is running. A direct call to quit() before exec() would have no
    // effect and the loop would not end.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Set up by the worker's last step: the quit waited for all of it.
    EXPECT_TRUE(GstRuntime::initialised());
}

// Runs the two child tests above, each in a process of its own. They are named by strings, so
// renaming one means changing it here too.
TEST(MediaModule, PreloadInAProcessOfItsOwn)
{
    for (const char* child : {"MediaModuleChild.PreloadSetsGStreamerUp", "MediaModuleChild.QuitDuringThePreload"}) {
        SCOPED_TRACE(child);
        const ChildTestRun run = runChildTest(QString::fromLatin1(child));
        ASSERT_TRUE(run.ended) << run.output.toStdString();
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        // A filter that matches no test also ends with exit code 0; only the count in the output
        // shows that the child test really ran.
        EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
    }
}

TEST(LazyMediaSessionFactory, BuildsTheEngineAtTheFirstSessionWithTheSourcesSetLater)
{
    MediaModuleScope scope;
    MediaConfig config;
    config.testMode = true;
    LazyMediaSessionFactory factory(config);
    EXPECT_EQ(factory.engine(), nullptr);
    int rateAsked = 0;
    // Set while engine() is still null, so the factory has to keep the source and pass it on when
    // it builds the engine. The counter shows one read for each session created: 1 after the
    // first, 2 after the second.
    factory.setSampleRateSource([&rateAsked] {
        ++rateAsked;
        return 8000;
    });
    std::unique_ptr<MediaSession> session = factory.create();
    ASSERT_TRUE(session);
    EXPECT_NE(dynamic_cast<MediaSessionFactoryImpl*>(factory.engine()), nullptr);
    EXPECT_NE(dynamic_cast<MediaSessionImpl*>(session.get()), nullptr);
    EXPECT_EQ(rateAsked, 1);
    session->dispose();
    session.reset();
    // The engine is kept: the next session comes from the same one.
    MediaSessionFactory* engine = factory.engine();
    session = factory.create();
    EXPECT_EQ(factory.engine(), engine);
    EXPECT_EQ(rateAsked, 2);
    session->dispose();
    // A source set once the engine exists is the one its sessions read.
    int laterAsked = 0;
    // The new source takes the place of the old one: laterAsked goes to 1 while rateAsked stays at
    // 2.
    factory.setSampleRateSource([&laterAsked] {
        ++laterAsked;
        return 16000;
    });
    session = factory.create();
    EXPECT_EQ(laterAsked, 1);
    EXPECT_EQ(rateAsked, 2);
    session->dispose();
}

TEST(LazyAudioDeviceEngine, KeepsTheSelectionMadeBeforeTheEngineLoadedAndHandsItOver)
{
    MediaModuleScope scope;
    LazyAudioDeviceEngine engine;
    engine.selectInput(QStringLiteral("mic-1"));
    engine.selectOutput(QStringLiteral("out-2"));
    EXPECT_EQ(engine.selectedInput(), QStringLiteral("mic-1"));
    // The handler is set between two rounds of reads: the ids chosen before it must read the same
    // after it. Choosing mic-3 later must change the input alone and leave out-2 in place.
    engine.setDeviceChangeHandler([] {});
    EXPECT_EQ(engine.selectedInput(), QStringLiteral("mic-1"));
    EXPECT_EQ(engine.selectedOutput(), QStringLiteral("out-2"));
    engine.selectInput(QStringLiteral("mic-3"));
    EXPECT_EQ(engine.selectedInput(), QStringLiteral("mic-3"));
    EXPECT_EQ(engine.selectedOutput(), QStringLiteral("out-2"));
}

// Without the module every media feature fails the way it fails when its
// device or engine is broken: reported, never a crash or a silent success.
class MissingMediaModule : public ::testing::Test {
protected:
    // Being a member of the fixture, the scope puts the bad path in force before the test body
    // starts and resets it when the fixture is destroyed.
    MediaModuleScope scope{QStringLiteral("/nonexistent/libQuorvixMediaModule.so")};
};

TEST_F(MissingMediaModule, IsReportedWithTheReason)
{
    EXPECT_EQ(MediaModule::factories(), nullptr);
    EXPECT_FALSE(MediaModule::error().isEmpty());
    EXPECT_EQ(MediaModule::path(), QStringLiteral("/nonexistent/libQuorvixMediaModule.so"));
}

TEST_F(MissingMediaModule, ACallsOfferAndAnswerFailOnTheEventLoop)
{
    LazyMediaSessionFactory factory{MediaConfig()};
    // create() still gives a session when the module cannot be loaded, so a caller has no null to
    // handle and learns of the failure from the callbacks.
    std::unique_ptr<MediaSession> session = factory.create();
    ASSERT_TRUE(session);
    // Each optional is filled only by a callback without an SDP, so it tells both that the
    // callback ran and that it failed. A success would leave it empty and the wait below would
    // time out.
    std::optional<QString> offerError;
    std::optional<QString> answerError;
    session->createOffer(MediaSession::Direction::SendRecv,
                         [&](const std::optional<QString>& sdp, const QString& error) {
                             if (!sdp) offerError = error;
                         });
    session->createAnswer(QStringLiteral("v=0"), [&](const std::optional<QString>& sdp, const QString& error) {
        if (!sdp) answerError = error;
    });
    EXPECT_FALSE(offerError) << "the failure comes later, as the engine's would";
    ASSERT_TRUE(waitUntil([&] { return offerError && answerError; }));
    EXPECT_TRUE(offerError->contains(QStringLiteral("unavailable")));
    EXPECT_EQ(session->iceState(), MediaSession::IceState::Failed);
}

TEST_F(MissingMediaModule, NoCallbackFollowsADisposedSession)
{
    LazyMediaSessionFactory factory{MediaConfig()};
    std::unique_ptr<MediaSession> session = factory.create();
    bool called = false;
    session->createOffer(MediaSession::Direction::SendRecv,
                         [&](const std::optional<QString>&, const QString&) { called = true; });
    // The offer's failure is still due at this point, since the event loop has not turned since
    // createOffer. The 50 ms of spinning give it the chance to arrive, which it must not take.
    session->dispose();
    spinFor(50);
    EXPECT_FALSE(called);
}

TEST_F(MissingMediaModule, NoFailureFollowsAReleasedOrDestroyedRecordingPlayer)
{
    // release() leaves the player alive but silent; destroying it is the harder case, as a failure
    // still queued would otherwise reach an object that is gone.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "released");
        auto player = std::make_unique<LazyAudioPlayer>();
        bool called = false;
        player->setEvents({.failed = [&](const QString&) { called = true; }});
        player->setSource(QStringLiteral("/tmp/recording.wav"));
        if (destroy) player.reset();
        else player->release();
        spinFor(50);
        EXPECT_FALSE(called);
    }
}

TEST_F(MissingMediaModule, SoundsAudioTestDevicesAndRecordingsReportTheError)
{
    LazySoundPlayer sound;
    std::optional<bool> played;
    sound.play(QStringLiteral("sounds/ringtone_desktop.wav"), true, [&](bool playing, const QString& error) {
        played = playing;
        EXPECT_FALSE(error.isEmpty());
    });
    // Read without waiting: the sound player calls back within play(), unlike the recording player
    // at the end of this test, whose failure comes through the event loop.
    ASSERT_TRUE(played.has_value());
    EXPECT_FALSE(*played);
    sound.stop();

    LazyAudioTestEngine test;
    QString error;
    EXPECT_FALSE(test.start(AudioTestEngine::Mode::microphone, QStringLiteral("default"), QStringLiteral("default"),
                            &error));
    EXPECT_FALSE(error.isEmpty());
    // Follows a start that failed, so stop() must cope with nothing running, as sound.stop() did
    // above.
    test.stop();

    LazyAudioDeviceEngine devices;
    // enumerate() is given no place for an error text, so it reports by throwing. The selection
    // needs no engine and is still kept.
    EXPECT_THROW(devices.enumerate(), std::exception);
    devices.selectOutput(QStringLiteral("out-1"));
    EXPECT_EQ(devices.selectedOutput(), QStringLiteral("out-1"));

    LazyAudioPlayer player;
    std::optional<QString> failed;
    player.setEvents({.failed = [&](const QString& reason) { failed = reason; }});
    player.setSource(QStringLiteral("/tmp/recording.wav"));
    player.resume();
    ASSERT_TRUE(waitUntil([&] { return failed.has_value(); }));
    EXPECT_FALSE(failed->isEmpty());
}

} // namespace
