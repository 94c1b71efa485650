/*
 * Follows an audio device choice from the page through the device object into the engine and the
 * preferences, and back to the page when the device list changes. A table covers the rule for the
 * marked option first; the page tests then work on a fixture with fakes at both ends. They edit
 * the engine's list or its failure flag, tap a row or button, and read what reached the engine,
 * what was stored and what is shown. The listen and microphone rows share one test mode, so
 * starting one affects the other. Messages appear in a snackbar on the navigator and are dismissed
 * between checks.
 */
#include "settings_pages_registry.h"
#include "support/current_strings.h"
#include "support/wait.h"
#include "support/fakes/fake_preferences.h"
#include "sip/desktop/desktop_audio_devices.h"
#include "sip/desktop/desktop_audio_test.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/audio_devices/audio_device_choice.h"
#include "ui/settings/audio_devices/audio_devices_page.h"
#include "ui/settings/audio_devices/audio_option_card.h"
#include "ui/settings/audio_devices/audio_test_row.h"
#include "ui/settings/settings_tap_row.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

AudioDevice mic(const QString& id, const QString& label)
{
    return AudioDevice{id, label, AudioDevice::Kind::Input};
}
AudioDevice speaker(const QString& id, const QString& label)
{
    return AudioDevice{id, label, AudioDevice::Kind::Output};
}

// The option marked: the saved device while listed, else the system default.
TEST(AudioDeviceChoice, TheSavedDeviceCountsOnlyWhileListed)
{
    const QList<AudioDevice> listed = {mic(QStringLiteral("mic-1"), QStringLiteral("Built-in")),
                                       mic(QStringLiteral("usb-7"), QStringLiteral("USB Headset"))};
    struct Case {
        std::optional<QString> saved;
        QList<AudioDevice> devices;
        std::optional<QString> marked;
        bool unavailable;
    };
    // A saved id that is not in the list gives no marked id, which stands for the system default,
    // and counts as unavailable: usb-9 is not among mic-1 and usb-7, so it yields nullopt and
    // true. With nothing saved there is nothing to miss, so even an empty list yields false.
    const Case cases[] = {
        {std::nullopt, listed, std::nullopt, false},
        {QStringLiteral("usb-7"), listed, QStringLiteral("usb-7"), false},
        {QStringLiteral("usb-9"), listed, std::nullopt, true},
        {QStringLiteral("usb-7"), {}, std::nullopt, true},
        {std::nullopt, {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AudioDeviceChoice::effective(c.saved, c.devices), c.marked) << c.saved.value_or("none").toStdString();
        EXPECT_EQ(AudioDeviceChoice::savedUnavailable(c.saved, c.devices), c.unavailable);
    }
}

class AudioDevicesPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1000, 760);
        // Lies under the page being tested, so that closing the page has somewhere to return to.
        caller = new QWidget();
        nav.push(caller);
        nav.show();
        // Both kinds use the id "default", so an id identifies a device only together with its
        // kind. The order matters too: tests address rows and list entries by position, and usb-7
        // is at index 2 in both.
        engine->devices = {mic(QStringLiteral("default"), QStringLiteral("Default (Built-in Microphone)")),
                           mic(QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone")),
                           mic(QStringLiteral("usb-7"), QStringLiteral("USB Headset")),
                           speaker(QStringLiteral("default"), QStringLiteral("Default (Speakers)")),
                           speaker(QStringLiteral("spk-1"), QStringLiteral("Speakers"))};
    }
    void TearDown() override
    {
        // Takes down a message still showing while the navigator is alive.
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }
    // The engine's list has to be in place by now. A test that wants other devices replaces it
    // before this call, or announces the change with changes() afterwards.
    AudioDevicesPage* open()
    {
        page = new AudioDevicesPage(devices, test);
        NavigationUtils::push(caller, page);
        return page;
    }
    // Takes the first text found in each row as its label. A row without text adds an empty
    // string, so positions still match options().
    static QStringList labels(AudioOptionCard* card)
    {
        QStringList out;
        for (SettingsTapRow* row : card->options()) {
            const auto texts = row->findChildren<TXText*>();
            out << (texts.isEmpty() ? QString() : texts.first()->text());
        }
        return out;
    }

    // Members are destroyed in reverse order: the registry outlives everything below it, and nav
    // goes before the devices and test objects the page was given.
    SettingsPagesRegistry registry;
    std::shared_ptr<PageDeviceEngine> engine = std::make_shared<PageDeviceEngine>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    DesktopAudioDevices devices{engine, prefs};
    std::shared_ptr<PageTestEngine> testEngine = std::make_shared<PageTestEngine>();
    DesktopAudioTest test{testEngine, &devices};
    AppNavigator nav;
    QWidget* caller = nullptr;
    AudioDevicesPage* page = nullptr;
};

// Opening lists the devices; choosing one saves and applies it; "System
// default" removes the saved choice of that side.
TEST_F(AudioDevicesPageTest, ChoosingADeviceSavesAndAppliesIt)
{
    open();
    // The engine's default entry gets no extra row: "Default (Built-in Microphone)" becomes the
    // system default label followed by the part in brackets. Three inputs therefore give three
    // options, with the system default at index 0.
    EXPECT_EQ(labels(page->inputCard()),
              (QStringList{s().audioSystemDefault() + QStringLiteral(" (Built-in Microphone)"),
                           QStringLiteral("Built-in Microphone"), QStringLiteral("USB Headset")}));
    EXPECT_EQ(page->inputCard()->markedIndex(), 0);
    page->inputCard()->options()[2]->tap();
    EXPECT_EQ(engine->input, QStringLiteral("usb-7"));
    EXPECT_EQ(prefs->values.value(DesktopAudioDevices::kInputKey).toString(), QStringLiteral("usb-7"));
    EXPECT_EQ(page->inputCard()->markedIndex(), 2);
    page->outputCard()->options()[1]->tap();
    EXPECT_EQ(engine->output, QStringLiteral("spk-1"));

    page->inputCard()->options()[0]->tap();
    EXPECT_FALSE(prefs->values.contains(DesktopAudioDevices::kInputKey));
    // The label's key is the id's key plus a suffix; going back to the system default must leave
    // neither behind.
    EXPECT_FALSE(prefs->values.contains(DesktopAudioDevices::kInputKey + DesktopAudioDevices::kLabelSuffix));
    EXPECT_EQ(engine->input, QStringLiteral("default"));
    EXPECT_EQ(page->inputCard()->markedIndex(), 0);
}

// Unplugged, the chosen device shows as not connected and "System default"
// is marked, while the choice stays saved; plugged in again it is marked.
TEST_F(AudioDevicesPageTest, AnUnpluggedDeviceFallsBackAndReturns)
{
    open();
    page->inputCard()->options()[2]->tap();
    // Kept to plug the headset back in later. changes() comes after each edit of the list, so
    // whatever it notifies finds the new devices.
    const QList<AudioDevice> all = engine->devices;
    engine->devices.removeAt(2);
    engine->changes();
    EXPECT_EQ(page->inputCard()->markedIndex(), 0);
    ASSERT_TRUE(page->inputCard()->unavailableRow());
    // The headset is gone from the engine's list, so its name has to come from something kept
    // while it was still connected.
    EXPECT_EQ(page->inputCard()->unavailableRow()->findChild<TXText*>()->text(),
              QStringLiteral("USB Headset (") + s().audioDeviceUnavailable() + QStringLiteral(")"));
    EXPECT_EQ(prefs->values.value(DesktopAudioDevices::kInputKey).toString(), QStringLiteral("usb-7"));
    // No output was chosen in this test, so losing the microphone must leave the output at its
    // default.
    EXPECT_EQ(devices.playbackOutput().first, QStringLiteral("default"));

    engine->devices = all;
    engine->changes();
    EXPECT_EQ(page->inputCard()->markedIndex(), 2);
    EXPECT_FALSE(page->inputCard()->unavailableRow());
}

TEST_F(AudioDevicesPageTest, NoDevicesOfAKind)
{
    // With no input at all there is no default entry to take a name from, so the system default
    // option stands without brackets.
    engine->devices = {speaker(QStringLiteral("spk-1"), QStringLiteral("Speakers"))};
    open();
    EXPECT_EQ(labels(page->inputCard()), QStringList{s().audioSystemDefault()});
    bool noneShown = false;
    // The notice is not one of the options, so labels() would miss it; every text in the card is
    // searched instead.
    for (TXText* t : page->inputCard()->findChildren<TXText*>()) noneShown |= t->text() == s().audioNoDevices();
    EXPECT_TRUE(noneShown);
}

// One test at a time: the other row's button replaces the running test; the
// running row's button stops it; closing the page stops it too.
TEST_F(AudioDevicesPageTest, TestsFollowTheSingleRunningMode)
{
    open();
    page->listenTest()->button()->click();
    EXPECT_TRUE(page->listenTest()->running());
    EXPECT_EQ(page->listenTest()->buttonText(), s().audioTestStop());
    // Stands in for the engine reporting a sound level while the test runs.
    testEngine->listener(0.4);
    EXPECT_DOUBLE_EQ(page->listenTest()->level(), 0.4);

    page->microphoneTest()->button()->click();
    EXPECT_TRUE(page->microphoneTest()->running());
    EXPECT_FALSE(page->listenTest()->running());
    EXPECT_EQ(page->listenTest()->buttonText(), s().audioTestListen());
    // A stop comes before each start, even the first, when nothing was running yet. No device was
    // chosen, so both ids passed along are "default".
    EXPECT_EQ(testEngine->runs, (QStringList{QStringLiteral("stop"), QStringLiteral("listen default default"),
                                             QStringLiteral("stop"), QStringLiteral("microphone default default")}));

    page->microphoneTest()->button()->click();
    EXPECT_EQ(test.mode().value(), AudioTestMode::none);

    page->microphoneTest()->button()->click();
    EXPECT_EQ(test.mode().value(), AudioTestMode::microphone);
    nav.maybePop();
    // The page may take a moment to close, so the stop is awaited rather than expected at once.
    EXPECT_TRUE(waitUntil([&] { return test.mode().value() == AudioTestMode::none; }, 3000));
    EXPECT_EQ(test.level().value(), 0.0);
}

// A device that cannot be opened: the row stays idle and the snackbar says why.
TEST_F(AudioDevicesPageTest, ATestThatCannotStartSaysWhy)
{
    open();
    testEngine->fails = true;
    page->microphoneTest()->button()->click();
    ASSERT_TRUE(waitUntil([&] { return SnackBarView::shownIn(&nav) != nullptr; }));
    EXPECT_EQ(SnackBarView::shownIn(&nav)->message(), s().audioTestNotStarted());
    EXPECT_FALSE(page->microphoneTest()->running());
    EXPECT_EQ(test.mode().value(), AudioTestMode::none);
    // Must be gone before the second half, which expects no snackbar at all.
    SnackBarView::shownIn(&nav)->dismiss();

    // A test that starts, and its stop, say nothing.
    testEngine->fails = false;
    page->listenTest()->button()->click();
    EXPECT_TRUE(page->listenTest()->running());
    page->listenTest()->button()->click();
    // Gives a queued message the chance to appear; without this the check below could pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_EQ(SnackBarView::shownIn(&nav), nullptr);
}

// During a call (any state but NONE) no test starts and the snackbar says why.
TEST_F(AudioDevicesPageTest, NoTestDuringACall)
{
    // NONE has to come last: it starts a test, and the next click on the same button would stop
    // that test instead of trying to start one.
    const CallState states[] = {CallState::INIT_CALL, CallState::INCOMING, CallState::OUTGOING_PROGRESS_OUT,
                                CallState::HOLD, CallState::NONE};
    open();
    for (CallState state : states) {
        registry.sip->state = state;
        page->microphoneTest()->button()->click();
        const bool started = test.mode().value() == AudioTestMode::microphone;
        EXPECT_EQ(started, state == CallState::NONE);
        if (!started) {
            ASSERT_TRUE(SnackBarView::shownIn(&nav));
            EXPECT_EQ(SnackBarView::shownIn(&nav)->message(), s().audioTestBusyInCall());
            SnackBarView::shownIn(&nav)->dismiss();
        }
    }
}

}  // namespace
