// Screenshots of the calling-mode, call-forwarding and audio-devices pages
// over sample data.
//
//   quorvix_settings_pages_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "di/injector.h"
#include "sip/desktop/desktop_audio_devices.h"
#include "sip/desktop/desktop_audio_test.h"
#include "support/fakes/fake_preferences.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/audio_devices/audio_devices_page.h"
#include "ui/settings/audio_devices/audio_test_row.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/settings/call_forwarding/call_forwarding_page.h"
#include "ui/settings/call_forwarding/forwarding_number_sheet.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/settings_tap_row.h"
#include "ui/settings/calling_mode/calling_details_cellular_page.h"
#include "ui/settings/calling_mode/calling_details_voip_page.h"
#include "ui/settings/calling_mode/calling_mode_page.h"
#include "unit/settings_pages/settings_pages_fakes.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

Destination sampleNumber(const QString& uuid, const QString& number, std::optional<QString> description,
                         const QString& status, const QString& to)
{
    Destination d;
    d.destinationUuid = uuid;
    d.destinationNumber = number;
    d.destinationDescription = std::move(description);
    d.destinationForwardingStatus = status;
    d.ringGroupForwardDestination = to;
    return d;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("settings-pages-shots"));

    auto configs = std::make_shared<ModeConfigs>();
    configs->sip = true;
    auto calls = std::make_shared<SettingsCallRepository>();
    calls->extension = SettingsCallRepository::ownExtension();
    calls->sim = Result<std::optional<SimPhoneNumber>>::success(SimPhoneNumber{QStringLiteral("3055550100"), false});
    const Destination main =
        sampleNumber(QStringLiteral("d1"), QStringLiteral("3055550111"), QStringLiteral("Main line"),
                     QStringLiteral("false"), QString());
    calls->voiceDestinations = Result<QList<Destination>>::success({main});
    calls->defaultNumber = Result<std::optional<Destination>>::success(main);
    auto access = std::make_shared<FakeAccessManager>();
    auto logger = std::make_shared<SettingsLogger>();
    auto sip = std::make_shared<CallStateManager>();
    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([logger](Injector&) { return logger; });
    i.registerSingleton<SipCallManager>([sip](Injector&) { return sip; });
    i.registerFactory<CallingModeBloC>(
        [&](Injector&) { return std::make_shared<CallingModeBloC>(configs, logger, calls, access, sip); });
    i.registerFactory<CallForwardingBloC>(
        [&](Injector&) { return std::make_shared<CallForwardingBloC>(calls, logger); });

    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
    bool ok = true;
    AppNavigator navigator;
    navigator.resize(1000, 720);
    auto* home = new QWidget();
    navigator.push(home);
    navigator.show();
    const auto shot = [&](const QString& name) {
        spinFor(500);
        ok &= saveShot(&navigator, dir.filePath(name + suffix));
    };
    const auto closeSheet = [&] {
        navigator.pop();
        spinFor(300);
    };

    // Calling mode: VoIP on, the extension, the business number, an
    // unverified mobile number.
    NavigationUtils::push(home, new CallingModePage());
    calls->release();
    shot(QStringLiteral("calling-mode"));
    closeSheet();

    // Without the call role and without a mobile number.
    access->call = false;
    configs->sip = false;
    calls->sim = Result<std::optional<SimPhoneNumber>>::success(std::nullopt);
    calls->extension.reset();
    NavigationUtils::push(home, new CallingModePage());
    calls->release();
    shot(QStringLiteral("calling-mode-locked"));
    closeSheet();
    access->call = true;

    NavigationUtils::push(home, new CallingDetailsVoIPPage());
    shot(QStringLiteral("calling-details-voip"));
    closeSheet();
    NavigationUtils::push(home, new CallingDetailsCellularPage());
    shot(QStringLiteral("calling-details-cellular"));
    closeSheet();

    // Call forwarding: three numbers, one forwarded; then the number popup.
    auto records = std::make_shared<QList<Destination>>(QList<Destination>{
        main,
        sampleNumber(QStringLiteral("d2"), QStringLiteral("3055550122"), QStringLiteral("Support"),
                     QStringLiteral("true"), QStringLiteral("786-555-0142")),
        sampleNumber(QStringLiteral("d3"), QStringLiteral("3055550133"), std::nullopt, QStringLiteral("false"),
                     QString())});
    auto* forwarding = new CallForwardingPage(records);
    NavigationUtils::push(home, forwarding);
    shot(QStringLiteral("call-forwarding"));
    forwarding->openSheet(1);
    shot(QStringLiteral("call-forwarding-sheet"));
    navigator.pop();
    spinFor(300);
    // A save the service refuses: the popup stays with the number typed,
    // under the reason.
    calls->forwardingAnswer = Result<bool>::error(AppError(QStringLiteral("Destination is locked")));
    forwarding->switches()[0]->click();
    spinFor(300);
    if (forwarding->sheet()) {
        forwarding->sheet()->field()->lineEdit()->insert(QStringLiteral("3055550188"));
        forwarding->sheet()->saveButton()->click();
        calls->release();
        shot(QStringLiteral("call-forwarding-refused"));
        forwarding->sheet()->closeButton()->tap();
        spinFor(300);
    }
    calls->forwardingAnswer = Result<bool>::success(true);
    closeSheet();

    // Audio devices: a chosen headset that is unplugged, the microphone test
    // running.
    auto engine = std::make_shared<PageDeviceEngine>();
    engine->devices = {AudioDevice{QStringLiteral("default"), QStringLiteral("Default (Built-in Microphone)"),
                                   AudioDevice::Kind::Input},
                       AudioDevice{QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone"),
                                   AudioDevice::Kind::Input},
                       AudioDevice{QStringLiteral("usb-7"), QStringLiteral("USB Headset Microphone"),
                                   AudioDevice::Kind::Input},
                       AudioDevice{QStringLiteral("default"), QStringLiteral("Default (Speakers)"),
                                   AudioDevice::Kind::Output},
                       AudioDevice{QStringLiteral("spk-1"), QStringLiteral("Speakers"), AudioDevice::Kind::Output}};
    auto prefs = std::make_shared<FakePreferences>();
    prefs->values.insert(DesktopAudioDevices::kInputKey, QStringLiteral("usb-7"));
    prefs->values.insert(DesktopAudioDevices::kOutputKey, QStringLiteral("bt-3"));
    prefs->values.insert(DesktopAudioDevices::kOutputKey + DesktopAudioDevices::kLabelSuffix,
                         QStringLiteral("Bluetooth Headphones"));
    DesktopAudioDevices devices(engine, prefs);
    auto testEngine = std::make_shared<PageTestEngine>();
    DesktopAudioTest test(testEngine, &devices);
    auto* audio = new AudioDevicesPage(devices, test);
    NavigationUtils::push(home, audio);
    spinFor(300);
    audio->microphoneTest()->button()->click();
    spinFor(100);
    if (testEngine->listener) testEngine->listener(0.62);
    navigator.resize(1000, 860);
    shot(QStringLiteral("audio-devices"));
    closeSheet();

    Injector::setInstanceForTesting(nullptr);
    return ok ? 0 : 1;
}
