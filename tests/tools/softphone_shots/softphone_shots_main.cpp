// Screenshots of the softphone panel as it stands beside the pages:
//
//   quorvix_softphone_shots [--theme light|dark] [--lang en|es] --shots DIR
//
// It saves the panel idle (a number being dialled, a parked call), calling,
// ringing, in a call with a held and a waiting call (and with its keypad),
// and the transfer picker over it, as <state>-<theme>.png. The call and its
// neighbours are played by test doubles; nothing reaches a network.
#include "call_views_fakes.h"

#include "data/transfer/transfer_usage_store.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "sip/desktop/desktop_call_waiting.h"
#include "sip/desktop/desktop_parking_slots.h"
#include "support/fakes/stub_user_repository.h"
#include "support/save_shot.h"
#include "support/wait.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/call/softphone/softphone_active_call_card.h"
#include "ui/call/softphone/softphone_panel.h"
#include "ui/call/softphone/softphone_panel_model.h"
#include "ui/call/transfer/transfer_dialog.h"
#include "ui/call/transfer/transfer_picker_model.h"
#include "ui/common/navigation/app_navigator.h"
#include "utils/one_shot_timer_impl.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The page beside the panel: the page background with a few empty rows.
class PagePlaceholder : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.fillRect(rect(), c.pageBackground);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.cardBackground);
        p.drawRoundedRect(QRectF(24, 24, width() - 48, height() - 48), 14, 14);
        p.setBrush(c.fieldBackground);
        for (int i = 0; i < 7; ++i) p.drawRoundedRect(QRectF(48, 56 + i * 64, width() - 96, 40), 8, 8);
    }
};

Extension extension(const QString& number, const QString& description)
{
    Extension e;
    e.extension = number;
    e.description = description;
    return e;
}

bool save(QWidget* widget, const QString& path)
{
    spinFor(450);  // transitions and the next frame
    return saveShot(widget, path);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"),
                      QStringLiteral("light")});
    parser.addOption({QStringLiteral("lang"), QStringLiteral("en or es"), QStringLiteral("code"), QStringLiteral("en")});
    parser.addOption({QStringLiteral("shots"), QStringLiteral("save the screenshots into DIR"), QStringLiteral("dir")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("shots"))) parser.showHelp(1);

    const AppLocale locale = CustomLocalizationsDelegate::resolve(
        AppLocale::fromTag(parser.value(QStringLiteral("lang"))), CustomLocalizationsDelegate::supportedLocales());
    CustomLocalizationsDelegate().load(locale);
    QLocale::setDefault(locale.toQLocale());
    const QString theme = parser.value(QStringLiteral("theme")) == QStringLiteral("dark") ? QStringLiteral("dark")
                                                                                          : QStringLiteral("light");
    AnimatedAppTheme::instance().setMode(theme == QStringLiteral("dark") ? ThemeMode::dark : ThemeMode::light, false);

    // The neighbours of the panel.
    auto manager = std::make_shared<ScriptedCallManager>();
    auto calls = std::make_shared<FakeCallRepository>();
    calls->own = extension(QStringLiteral("1001"), QStringLiteral("Ana Ruiz"));
    calls->extensions = {extension(QStringLiteral("1000"), QStringLiteral("Front desk")),
                         extension(QStringLiteral("1002"), QStringLiteral("Billing")),
                         extension(QStringLiteral("1003"), QStringLiteral("Warehouse")),
                         extension(QStringLiteral("1004"), QStringLiteral("Support line")),
                         extension(QStringLiteral("1010"), QStringLiteral("Conference room"))};
    DesktopParkingSlots parking([calls] { return calls; }, {});
    DesktopCallWaiting callWaiting([] { return std::make_unique<OneShotTimerImpl>(); }, [] { return nullptr; });

    SoftphonePanel::Services services;
    services.bloc = std::make_shared<SipBloC>(manager);
    services.callManager = manager;
    services.callRepository = calls;
    services.parkingSlots = &parking;
    services.callWaiting = &callWaiting;
    services.close = [] {};

    AppNavigator navigator;
    auto* home = new QWidget();
    auto* row = new QHBoxLayout(home);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new PagePlaceholder(), 1);
    auto* panel = new SoftphonePanel(services);
    row->addWidget(panel);
    navigator.push(home);
    navigator.resize(1100, 860);
    navigator.show();

    const QDir dir(parser.value(QStringLiteral("shots")));
    QDir().mkpath(dir.path());
    const auto shot = [&](const QString& name) {
        return save(&navigator, dir.filePath(name + QLatin1Char('-') + theme + QStringLiteral(".png")));
    };
    bool ok = true;

    // Idle: a number being dialled, one slot holding a parked call.
    parking.markParked(QStringLiteral("*5902"), QStringLiteral("Ann Lee (3055550142)"));
    panel->model()->setDialText(QStringLiteral("3055550177"));
    ok &= shot(QStringLiteral("softphone-idle"));

    manager->publish(CallState::INIT_CALL, QStringLiteral("3055550177"), QStringLiteral("Marta Gómez"));
    ok &= shot(QStringLiteral("softphone-calling"));

    manager->publish(CallState::INCOMING, QStringLiteral("1004"));
    ok &= shot(QStringLiteral("softphone-incoming"));

    // In a call, with a held call and a waiting one.
    manager->publish(CallState::OUTGOING_PROGRESS_IN, QStringLiteral("3055550177"), QStringLiteral("Marta Gómez"));
    manager->tick(QStringLiteral("02:15"));
    callWaiting.setHeld(DesktopOtherCall{QStringLiteral("3055550142"), QStringLiteral("Ann Lee")});
    callWaiting.setWaiting(DesktopOtherCall{QStringLiteral("3055550199"), QString()});
    ok &= shot(QStringLiteral("softphone-in-call"));

    panel->model()->toggleKeypad();
    panel->model()->sendTone(QStringLiteral("1"));
    panel->model()->sendTone(QStringLiteral("#"));
    ok &= shot(QStringLiteral("softphone-in-call-keypad"));
    panel->model()->toggleKeypad();

    // A call without microphone and audio output, then a call that ended busy.
    callWaiting.setHeld(std::nullopt);
    callWaiting.setWaiting(std::nullopt);
    const auto publishModel = [&](const std::function<void(SipCallModel&)>& change) {
        auto call = std::make_shared<SipCallModel>();
        change(*call);
        manager->current = call;
        manager->calls.add(call);
    };
    publishModel([](SipCallModel& m) {
        m.state = CallState::OUTGOING_PROGRESS_IN;
        m.phoneNumber = QStringLiteral("1090");
        m.inputMissing = true;
        m.outputMissing = true;
    });
    ok &= shot(QStringLiteral("softphone-missing-devices"));
    publishModel([](SipCallModel& m) { m.endReason = CallEndReason::busy; });
    ok &= shot(QStringLiteral("softphone-ended-busy"));
    manager->publish(CallState::OUTGOING_PROGRESS_IN, QStringLiteral("3055550177"), QStringLiteral("Marta Gómez"));

    // The transfer picker, with a recent and most used targets.
    QTemporaryDir usageDir;
    TransferUsageStore usage(usageDir.path());
    auto users = std::make_shared<StubUserRepository>();
    User user;
    user.email = QStringLiteral("ana@quorvix.test");
    users->user = Result<User>::success(user);
    const QString account = QStringLiteral("ana@quorvix.test|1001");
    for (int i = 0; i < 4; ++i) usage.recordUse(account, QStringLiteral("1002"), QStringLiteral("Billing"), true);
    for (int i = 0; i < 2; ++i)
        usage.recordUse(account, QStringLiteral("3055550123"), QStringLiteral("(305) 555-0123"), false);
    spinFor(5);
    usage.recordUse(account, QStringLiteral("1000"), QStringLiteral("Front desk"), true);
    auto* model = new TransferPickerModel(calls, users, &usage);
    showTransferDialog(panel->activeCard(), [](const QString&) {}, model);
    ok &= shot(QStringLiteral("transfer-picker"));
    navigator.pop();

    return ok ? 0 : 1;
}
