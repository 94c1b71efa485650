/*
 * Drives DesktopAudioDevices and DesktopAudioTest against fake engines and fake preferences, so no
 * sound hardware is needed. The device tests change the fake's device list, trigger its change
 * handler and compare three things that may differ: the saved choice, the choice reported to the
 * user and the device the engine was told to open. The audio test fixture builds on the device
 * fixture and checks the order of engine calls when tests start, switch, stop or are refused. Both
 * fakes log their calls in order, which is what the sequence checks read.
 */
#include "sip/desktop/audio_device_engine.h"
#include "sip/desktop/audio_test_engine.h"
#include "sip/desktop/desktop_audio_devices.h"
#include "sip/desktop/desktop_audio_test.h"
#include "support/fakes/fake_preferences.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

AudioDevice in(const QString& id, const QString& label)
{
    return AudioDevice{id, label, AudioDevice::Kind::Input};
}
AudioDevice out(const QString& id, const QString& label)
{
    return AudioDevice{id, label, AudioDevice::Kind::Output};
}

class FakeAudioDeviceEngine : public AudioDeviceEngine {
public:
    QList<AudioDevice> devices;
    // Makes enumerate throw, imitating a machine where the sound system cannot be reached.
    bool failEnumerate = false;
    // Holds the handler registered through setDeviceChangeHandler; a test calls it to imitate
    // plugging or unplugging. It is empty until then, and calling an empty std::function throws.
    std::function<void()> changes;
    // Keeps each selection in call order with an "in:" or "out:" prefix, while input and output
    // remember only the latest one.
    QStringList selections;
    QString input, output;

    QList<AudioDevice> enumerate() override
    {
        if (failEnumerate) throw std::runtime_error("no sound server");
        return devices;
    }
    void setDeviceChangeHandler(std::function<void()> handler) override { changes = std::move(handler); }
    void selectInput(const QString& id) override
    {
        selections << QStringLiteral("in:") + id;
        input = id;
    }
    void selectOutput(const QString& id) override
    {
        selections << QStringLiteral("out:") + id;
        output = id;
    }
    QString selectedInput() const override { return input; }
    QString selectedOutput() const override { return output; }
};

class AudioDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Filled in after the fixture's members are built, so DesktopAudioDevices cannot have seen
        // this list in its constructor; the tests have it read through load or applySaved. The
        // order matters: one test replaces the entry at index 2 (usb-7) and another removes the
        // last one (spk-1).
        engine->devices = {in(QStringLiteral("default"), QStringLiteral("Default (Built-in Microphone)")),
                           in(QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone")),
                           in(QStringLiteral("usb-7"), QStringLiteral("USB Headset")),
                           out(QStringLiteral("default"), QStringLiteral("Default (Speakers)")),
                           out(QStringLiteral("spk-1"), QStringLiteral("Speakers"))};
    }
    std::shared_ptr<FakeAudioDeviceEngine> engine = std::make_shared<FakeAudioDeviceEngine>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    // Declared after engine and prefs because its initialiser uses both, and members are
    // initialised in declaration order.
    std::unique_ptr<DesktopAudioDevices> devices = std::make_unique<DesktopAudioDevices>(engine, prefs);
};

TEST_F(AudioDevicesTest, FirstStartAppliesTheSystemDefaults)
{
    devices->applySaved();
    // The value is an optional id; empty means that the user has made no choice, not that no
    // device is in use.
    EXPECT_FALSE(devices->selectedInput().value());
    EXPECT_FALSE(devices->selectedOutput().value());
    EXPECT_EQ(engine->selections, (QStringList{QStringLiteral("in:default"), QStringLiteral("out:default")}));
    EXPECT_EQ(devices->inputs().value().size(), 2) << "the default entry is not offered";
    // Taken from the label of the "default" entry: "Default (Built-in Microphone)" yields the text
    // between the parentheses.
    EXPECT_EQ(devices->defaultInputName().value(), QStringLiteral("Built-in Microphone"));
    EXPECT_EQ(devices->defaultOutputName().value(), QStringLiteral("Speakers"));
}

TEST_F(AudioDevicesTest, AChoiceIsSavedWithItsLabelAndAppliedBeforeTheNextCall)
{
    devices->load();
    devices->selectInput(QStringLiteral("usb-7"));
    EXPECT_EQ(prefs->values.value(QStringLiteral("desktop_audio_input_device")).toString(), QStringLiteral("usb-7"));
    EXPECT_EQ(prefs->values.value(QStringLiteral("desktop_audio_input_device_label")).toString(),
              QStringLiteral("USB Headset"));
    EXPECT_EQ(engine->input, QStringLiteral("usb-7"));

    // A restart reads the choice back.
    auto again = std::make_unique<DesktopAudioDevices>(engine, prefs);
    // Drops the calls made by the first object, so the comparison below sees only what the restart
    // applied.
    engine->selections.clear();
    again->applySaved();
    EXPECT_EQ(again->selectedInput().value(), QStringLiteral("usb-7"));
    EXPECT_EQ(engine->selections, (QStringList{QStringLiteral("in:usb-7"), QStringLiteral("out:default")}));
}

TEST_F(AudioDevicesTest, ADeviceRenumberedByTheSystemIsFoundAgainByItsLabel)
{
    devices->load();
    devices->selectInput(QStringLiteral("usb-7"));
    // Unplugged and plugged in again under a new id.
    engine->devices[2] = in(QStringLiteral("usb-9"), QStringLiteral("USB Headset"));
    // After this call the saved id usb-7 is no longer listed, but the saved label "USB Headset"
    // matches the entry usb-9, and that becomes the reported selection.
    engine->changes();
    EXPECT_EQ(devices->selectedInput().value(), QStringLiteral("usb-9"));
    EXPECT_EQ(prefs->values.value(QStringLiteral("desktop_audio_input_device")).toString(), QStringLiteral("usb-7"))
        << "what is saved changes only with the user's choice";
    devices->applySaved();
    EXPECT_EQ(engine->input, QStringLiteral("usb-9"));
}

TEST_F(AudioDevicesTest, ASavedDeviceThatIsGoneFallsBackToTheDefault)
{
    // Written straight into the preferences to imitate a choice from an earlier run; neither this
    // id nor the label matches a device in the list.
    prefs->values.insert(QStringLiteral("desktop_audio_input_device"), QStringLiteral("gone-3"));
    prefs->values.insert(QStringLiteral("desktop_audio_input_device_label"), QStringLiteral("Old Headset"));
    devices->applySaved();
    EXPECT_EQ(devices->selectedInput().value(), QStringLiteral("gone-3")) << "the choice is kept";
    EXPECT_EQ(engine->input, QStringLiteral("default")) << "but the call opens the default";
}

TEST_F(AudioDevicesTest, ChoosingTheDefaultForgetsTheChoice)
{
    devices->load();
    devices->selectInput(QStringLiteral("usb-7"));
    // An empty optional is how the default is chosen. Both keys have to go, since the label alone
    // can also be used to find a device.
    devices->selectInput(std::nullopt);
    EXPECT_FALSE(prefs->values.contains(QStringLiteral("desktop_audio_input_device")));
    EXPECT_FALSE(prefs->values.contains(QStringLiteral("desktop_audio_input_device_label")));
    EXPECT_EQ(engine->input, QStringLiteral("default"));
}

TEST_F(AudioDevicesTest, AnUnknownOutputIsSavedAndKeepsTheEarlierLabel)
{
    devices->load();
    devices->selectOutput(QStringLiteral("spk-1"));
    // This id is not in the device list, so there is no label to store with it. The id is saved
    // all the same, while the engine is given the default.
    devices->selectOutput(QStringLiteral("hdmi-2"));
    EXPECT_EQ(prefs->values.value(QStringLiteral("desktop_audio_output_device")).toString(), QStringLiteral("hdmi-2"));
    EXPECT_EQ(prefs->values.value(QStringLiteral("desktop_audio_output_device_label")).toString(),
              QStringLiteral("Speakers"));
    EXPECT_EQ(engine->output, QStringLiteral("default"));
}

TEST_F(AudioDevicesTest, FailuresKeepTheEarlierListsAndNeverReachTheCaller)
{
    devices->load();
    engine->failEnumerate = true;
    bool done = false;
    // The callback has to run even though enumeration throws, and before refresh returns, because
    // the flag is checked on the next line.
    devices->refresh([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(devices->inputs().value().size(), 2);

    prefs->failReads = true;
    prefs->failWrites = true;
    // Built while both reading and writing preferences fail and the engine still cannot enumerate.
    // An exception escaping from either call below would fail the test.
    auto broken = std::make_unique<DesktopAudioDevices>(engine, prefs);
    broken->applySaved();
    broken->selectInput(QStringLiteral("mic-1"));
    EXPECT_EQ(broken->selectedInput().value(), QStringLiteral("mic-1")) << "the choice holds for this run";
}

TEST_F(AudioDevicesTest, SoundsPlayOnTheChosenOutputWhileItIsThere)
{
    devices->load();
    devices->selectOutput(QStringLiteral("spk-1"));
    EXPECT_EQ(devices->playbackOutput(), std::make_pair(QStringLiteral("spk-1"), QStringLiteral("Speakers")));
    // Removes spk-1, the chosen output. The change handler must run afterwards, as the list is
    // read again only when asked.
    engine->devices.removeLast();
    engine->changes();
    EXPECT_EQ(devices->playbackOutput().first, QStringLiteral("default"));
}

// ---- audio test -------------------------------------------------------------------

class FakeAudioTestEngine : public AudioTestEngine {
public:
    QStringList events;
    bool refuse = false;
    std::function<void(double)> level;

    bool start(Mode mode, const QString& inputId, const QString& outputId, QString* error) override
    {
        // Logged before the refusal check, so a refused start appears in the events too. The three
        // values go into one arg call, which keeps a percent sign inside a device id from being
        // taken as a placeholder.
        events << QStringLiteral("start:%1:%2:%3")
                      .arg(mode == Mode::listen ? QStringLiteral("listen") : QStringLiteral("microphone"), inputId,
                           outputId);
        if (refuse) {
            // The error pointer is optional for callers, so it is tested before it is written.
            if (error) *error = QStringLiteral("permission denied");
            return false;
        }
        return true;
    }
    void stop() override { events << QStringLiteral("stop"); }
    void setLevelListener(std::function<void(double)> listener) override { level = std::move(listener); }
};

class AudioTestTest : public AudioDevicesTest {
protected:
    std::shared_ptr<FakeAudioTestEngine> testEngine = std::make_shared<FakeAudioTestEngine>();
    // Receives a plain pointer to an object owned by the base fixture. Base members are built
    // before this one and destroyed after it, so the pointer stays valid for its whole life.
    DesktopAudioTest test{testEngine, devices.get()};
};

TEST_F(AudioTestTest, SwitchingTestsStopsTheFirstBeforeTheSecondStartsOnTheChosenDevices)
{
    devices->load();
    devices->selectInput(QStringLiteral("usb-7"));
    QList<AudioTestMode> modes;
    Subscription sub = test.mode().listen([&](const AudioTestMode& m) { modes << m; });
    test.start(AudioTestMode::microphone);
    testEngine->level(0.5);
    EXPECT_DOUBLE_EQ(test.level().value(), 0.5);
    test.start(AudioTestMode::listen);
    // Each start begins with a stop, even the first one when nothing is running. No output was
    // chosen, so both starts name "default" for it.
    EXPECT_EQ(testEngine->events, (QStringList{QStringLiteral("stop"), QStringLiteral("start:microphone:usb-7:default"),
                                               QStringLiteral("stop"), QStringLiteral("start:listen:usb-7:default")}));
    // Repeated equal values are delivered, which is why two none entries come before microphone.
    // Switching passes through none again before listen.
    EXPECT_EQ(modes, (QList<AudioTestMode>{AudioTestMode::none, AudioTestMode::none, AudioTestMode::microphone,
                                           AudioTestMode::none, AudioTestMode::listen}));
    // The listener writes into the local list, while the test object outlives this function, so
    // the subscription ends here.
    sub.cancel();
}

TEST_F(AudioTestTest, StartNoneStopsAndAStopWhileIdleChangesNothing)
{
    test.start(AudioTestMode::microphone);
    testEngine->level(0.9);
    // Asking for none acts as a stop: the mode returns to none and the level falls from 0.9 to 0.
    test.start(AudioTestMode::none);
    EXPECT_EQ(test.mode().value(), AudioTestMode::none);
    EXPECT_DOUBLE_EQ(test.level().value(), 0.0);
    testEngine->level(0.4);  // a late level after the stop
    EXPECT_DOUBLE_EQ(test.level().value(), 0.0);
    bool done = false;
    // Nothing is running at this point, yet the callback must still be called so that a waiting
    // caller can go on.
    test.stop([&] { done = true; });
    EXPECT_TRUE(done);
}

TEST_F(AudioTestTest, ARefusedMicrophoneLeavesTheTestIdle)
{
    testEngine->refuse = true;
    // The fake refuses either mode, so this start fails as well; afterwards the mode must be none,
    // not the one requested.
    test.start(AudioTestMode::listen);
    EXPECT_EQ(test.mode().value(), AudioTestMode::none);
    EXPECT_DOUBLE_EQ(test.level().value(), 0.0);
    EXPECT_EQ(testEngine->events.last(), QStringLiteral("stop")) << "nothing is left half started";
}

} // namespace
