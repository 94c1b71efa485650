// The audio-devices page over the real media engine and Qt Multimedia, with
// virtual devices of a private PulseAudio server: the microphone test's
// level follows the device chosen (a tone device moves it, the silent
// default does not), and the ringtone plays on the output chosen. The test
// script provides the sound server (pulseaudio): without it these tests
// fail there, and are skipped elsewhere.
#include "private_sound_server.h"

#include "platform/core/platform_services.h"
#include "sip/desktop/desktop_audio_devices.h"
#include "sip/desktop/desktop_audio_test.h"
#include "sip/desktop/desktop_call_waiting.h"
#include "sip/desktop/desktop_ringtone.h"
#include "sip/desktop/qt_sound_player.h"
#include "support/child_test.h"
#include "support/fakes/fake_preferences.h"
#include "support/test_conditions.h"
#include "support/wait.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/audio_devices/audio_devices_page.h"
#include "ui/settings/audio_devices/audio_option_card.h"
#include "ui/settings/audio_devices/audio_test_row.h"
#include "ui/settings/settings_tap_row.h"

#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

PrivateSoundServer* soundServer = nullptr;
QString noServer;

// The option of `card` whose label is `label`, or null.
SettingsTapRow* option(AudioOptionCard* card, const QString& label)
{
    for (SettingsTapRow* row : card->options()) {
        for (TXText* text : row->findChildren<TXText*>()) {
            if (text->text() == label) return row;
        }
    }
    return nullptr;
}

class AudioDevicesPageWithSound : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        soundServer = new PrivateSoundServer();
        if (!soundServer->start(&noServer)) {
            delete soundServer;
            soundServer = nullptr;
            std::cerr << "no private sound server: " << noServer.toStdString() << std::endl;
        }
    }
    static void TearDownTestSuite()
    {
        delete soundServer;
        soundServer = nullptr;
    }

    void SetUp() override
    {
        PlatformServices services;
        services.preferences = prefs;
        PlatformServices::install(services);
        nav.resize(900, 760);
        caller = new QWidget();
        nav.push(caller);
        nav.show();
        page = new AudioDevicesPage();
        NavigationUtils::push(caller, page);
        levels = DesktopAudioTest::instance().level().listen([this](const double& l) {
            highest = std::max(highest, l);
            ++levelUpdates;
        });
    }
    void TearDown() override
    {
        ringtone.reset();
        DesktopAudioDevices::instance().selectInput(std::nullopt);
        DesktopAudioDevices::instance().selectOutput(std::nullopt);
        while (nav.depth() > 0 && nav.pop()) {
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        waitUntil([] { return DesktopAudioTest::instance().mode().value() == AudioTestMode::none; }, 5000);
        PlatformServices::install({});
    }

    // Presses "Test microphone" and waits for the test to run.
    ::testing::AssertionResult startMicrophoneTest()
    {
        page->microphoneTest()->button()->click();
        if (waitUntil([&] { return page->microphoneTest()->running(); }, 10000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the microphone test did not start";
    }

    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    AppNavigator nav;
    QWidget* caller = nullptr;
    AudioDevicesPage* page = nullptr;
    double highest = 0;
    int levelUpdates = 0;
    Subscription levels;
    // The application's ringtone on its Qt Multimedia player, made and
    // destroyed by the test while the application object lives.
    std::unique_ptr<DesktopRingtone> ringtone =
        std::make_unique<DesktopRingtone>([] { return std::make_unique<QtSoundPlayer>(); });
};

TEST_F(AudioDevicesPageWithSound, TheMicrophoneLevelFollowsTheChosenDevice)
{
    QUORVIX_NEEDS(soundServer, "no sound server: " << noServer.toStdString());
    const int silent = soundServer->sourceIndex(QStringLiteral("quorvix_silent_mic"));
    const int tone = soundServer->sourceIndex(QStringLiteral("quorvix_tone_mic"));
    ASSERT_GE(silent, 0);
    ASSERT_GE(tone, 0);
    const auto streams = [&] {
        return soundServer->pactl({QStringLiteral("list"), QStringLiteral("source-outputs")}).toStdString();
    };
    ASSERT_TRUE(waitUntil([&] { return option(page->inputCard(), QStringLiteral("Quorvix-Tone-Mic")); }, 10000))
        << "the tone device is not offered";

    // The system default is the silent device: the test records from it,
    // and the bar, updated while it does, stays empty.
    ASSERT_TRUE(startMicrophoneTest());
    ASSERT_TRUE(waitUntil([&] { return soundServer->sourcesRecording().contains(silent); }, 10000)) << streams();
    EXPECT_FALSE(soundServer->sourcesRecording().contains(tone)) << streams();
    const int updates = levelUpdates;
    ASSERT_TRUE(waitUntil([&] { return levelUpdates >= updates + 4; }, 10000));
    EXPECT_LT(highest, 0.02);
    page->microphoneTest()->button()->click();
    ASSERT_TRUE(waitUntil([&] { return !page->microphoneTest()->running(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return soundServer->sourcesRecording().isEmpty(); }, 10000)) << streams();

    option(page->inputCard(), QStringLiteral("Quorvix-Tone-Mic"))->tap();
    EXPECT_EQ(DesktopAudioDevices::instance().selectedInput().value(), QStringLiteral("quorvix_tone_mic"));
    highest = 0;
    ASSERT_TRUE(startMicrophoneTest());
    EXPECT_TRUE(waitUntil([&] { return soundServer->sourcesRecording().contains(tone); }, 10000)) << streams();
    EXPECT_FALSE(soundServer->sourcesRecording().contains(silent)) << streams();
    EXPECT_TRUE(waitUntil([&] { return page->microphoneTest()->level() > 0.1; }, 10000)) << highest;
}

TEST_F(AudioDevicesPageWithSound, TheRingtonePlaysOnTheChosenOutput)
{
    QUORVIX_NEEDS(soundServer, "no sound server: " << noServer.toStdString());
    const int headset = soundServer->sinkIndex(QStringLiteral("quorvix_headset"));
    const int speakers = soundServer->sinkIndex(QStringLiteral("quorvix_speakers"));
    ASSERT_TRUE(waitUntil([&] { return option(page->outputCard(), QStringLiteral("Quorvix-Headset")); }, 10000));

    option(page->outputCard(), QStringLiteral("Quorvix-Headset"))->tap();
    ringtone->start();
    EXPECT_TRUE(waitUntil([&] { return soundServer->sinksPlaying().contains(headset); }, 10000))
        << soundServer->pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).toStdString();
    EXPECT_FALSE(soundServer->sinksPlaying().contains(speakers));
    ringtone->stop();
    EXPECT_TRUE(waitUntil([&] { return soundServer->sinksPlaying().isEmpty(); }, 10000));

    // Back to the system default: the speakers ring.
    page->outputCard()->options().first()->tap();
    ringtone->start();
    EXPECT_TRUE(waitUntil([&] { return soundServer->sinksPlaying().contains(speakers); }, 10000));
    EXPECT_FALSE(soundServer->sinksPlaying().contains(headset));
}

// The process-wide ringtone and call-waiting tone, left playing, end with
// the application object: their sound effects are Qt Multimedia's, which
// may not outlive it, and the program ends normally.
TEST(ProcessTonesChild, PlayUntilTheProgramEnds)
{
    QUORVIX_CHILD_ONLY();
    // The streams of the parent's sound server (its address is inherited).
    const auto streams = [] {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        pactl.waitForFinished(5000);
        return QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
    };
    DesktopRingtone::instance().start();
    DesktopCallWaiting::instance().startBeep();
    EXPECT_TRUE(waitUntil([&] { return streams() >= 2; }, 10000)) << "both tones play";
    EXPECT_TRUE(DesktopRingtone::instance().isRinging());
    EXPECT_TRUE(DesktopCallWaiting::instance().isBeeping());
}

TEST_F(AudioDevicesPageWithSound, TheProcessTonesEndWithTheProgram)
{
    QUORVIX_NEEDS(soundServer, "no sound server: " << noServer.toStdString());
    const ChildTestRun run = runChildTest(QStringLiteral("ProcessTonesChild.PlayUntilTheProgramEnds"), 60000);
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
}

}  // namespace
