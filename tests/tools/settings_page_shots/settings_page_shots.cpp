// Screenshots of the settings page and the pages it opens over sample data.
//
//   quorvix_settings_page_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "res/strings/language_controller.h"
#include "res/theme/theme_controller.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/base/notices/app_toast.h"
#include "ui/call/sip_call/sip_connecting_indicator_bloc.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/background_calls_settings_page.h"
#include "ui/settings/change_business_number_bloc.h"
#include "ui/settings/change_business_number_page.h"
#include "ui/settings/change_sms_config_number_bloc.h"
#include "ui/settings/contact_us_page.h"
#include "ui/settings/notification_settings_bloc.h"
#include "ui/settings/settings_domain_card.h"
#include "ui/settings/settings_entry_row.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/settings_routes.h"
#include "ui/settings/settings_switch.h"
#include "unit/settings/settings_fakes.h"

#include <QApplication>
#include <QDir>
#include <QMenu>

namespace {

Destination number(const char* uuid, const char* value, const char* description = nullptr)
{
    Destination d{QString::fromLatin1(uuid), QString::fromLatin1(value)};
    if (description) d.destinationDescription = QString::fromUtf8(description);
    return d;
}

Domain domain(const char* uuid, const char* name, const char* description)
{
    Domain d;
    d.domainUuid = QString::fromLatin1(uuid);
    d.domainName = QString::fromLatin1(name);
    d.domainDescription = QString::fromUtf8(description);
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvix"));
    QApplication::setApplicationVersion(QStringLiteral("1.4.0"));
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("settings-page-shots"));
    // The language entry names the language the controller holds.
    LanguageController::instance().setLanguage(look.languageCode);
    CustomLocalizationsDelegate().load(LanguageController::instance().current());
    // The appearance entry names the mode the controller holds.
    ThemeController::instance().setMode(look.theme == QStringLiteral("dark") ? ThemeMode::dark : ThemeMode::light);

    SettingsNeighbours n;
    User user;
    user.name = QStringLiteral("Dana");
    user.lastName = QStringLiteral("Demo");
    user.email = QStringLiteral("dana.demo@acme-logistics.example");
    user.domainsUsers = {domain("u-1", "acme.pbx.example", "Acme Logistics Headquarters Miami Beach"),
                         domain("u-2", "acme-west.pbx.example", "Acme West"),
                         domain("u-3", "acme-labs.pbx.example", "")};
    n.users->user = Result<User>::success(user);
    n.users->domain = Result<std::optional<QString>>::success(QStringLiteral("u-1"));
    n.calls->own = Extension{QStringLiteral("e-1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")};
    Destination forwarded = number("v-1", "+13055550100", "Main line");
    forwarded.destinationForwardingStatus = QStringLiteral("true");
    forwarded.ringGroupForwardDestination = QStringLiteral("7865550123");
    n.calls->voice = Result<QList<Destination>>::success({forwarded, number("v-2", "+13055550200", "Support")});
    const QList<Destination> texting = {number("m-1", "+13055550100", "Main line"),
                                        number("m-2", "+13055550200", "Support desk"),
                                        number("m-3", "+17865550300")};
    n.calls->messageNumbers = Result<QList<Destination>>::success(texting);
    n.calls->favourite = Result<std::optional<Destination>>::success(texting[1]);
    n.billing->balance = 1284.5;

    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([&](Injector&) { return n.logger; });
    auto sip = n.sip;
    const DoNotDisturbSwitch::SipLookup lookup = [sip]() -> std::shared_ptr<SipCallManager> { return sip; };
    i.registerFactory<SettingsBloC>([&, lookup](Injector&) {
        return std::make_shared<SettingsBloC>(n.users, n.calls, n.logger, n.roles, n.configs, n.billing, n.permissions,
                                              n.contacts, n.dndSwitch(), lookup);
    });
    i.registerFactory<SipConnectingIndicatorBloC>([&](Injector&) {
        return std::make_shared<SipConnectingIndicatorBloC>(n.calls, n.configs, n.sip, n.globalStatus);
    });
    i.registerFactory<NotificationSettingsBloC>([&](Injector&) {
        return std::make_shared<NotificationSettingsBloC>(n.users, n.configs, n.logger, n.dndSwitch());
    });
    i.registerFactory<ChangeSMSConfigNumberBloC>([&](Injector&) {
        return std::make_shared<ChangeSMSConfigNumberBloC>(n.calls, n.messages, n.logger);
    });
    i.registerFactory<ChangeBusinessNumberBloC>(
        [&](Injector&) { return std::make_shared<ChangeBusinessNumberBloC>(n.calls, n.logger); });

    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
    bool ok = true;
    AppNavigator navigator;
    navigator.resize(1000, 1480);
    navigator.show();
    const auto shot = [&](const char* name) {
        spinFor(500);
        ok &= saveShot(&navigator, dir.filePath(QString::fromLatin1(name) + suffix));
    };

    // An administrator with every role; the other features' pages exist.
    n.roles->call = n.roles->texting = n.roles->admin = true;
    SettingsRoutes::current().callingMode = [](QWidget*) {};
    SettingsRoutes::current().audioDevices = [](QWidget*) {};
    SettingsRoutes::current().callForwarding = [](QWidget*) {};
    SettingsRoutes::current().callReports = [](QWidget*) {};
    SettingsRoutes::current().billing = [](QWidget*) {};
    SettingsRoutes::current().security = [](QWidget*) {};
    auto* admin = new SettingsPage();
    navigator.push(admin);
    shot("settings-admin");

    // The domain menu.
    if (SettingsDomainCard* card = admin->domainCard()) {
        QMenu* menu = card->openMenu();
        spinFor(400);
        ok &= saveShot(menu, dir.filePath(QStringLiteral("domain-menu") + suffix));
        menu->close();
    }
    // Do-not-disturb on: the switch on, the notifications entry gone.
    if (admin->dndSwitch()) admin->dndSwitch()->click();
    shot("settings-dnd-on");
    if (admin->dndSwitch()) admin->dndSwitch()->click();
    AppToast::dismiss();

    // The sheets and pages it opens.
    const auto openEntry = [&](SettingsPage* page, SettingsPage::Entry entry, const char* name) {
        if (SettingsEntryRow* row = page->entryRow(entry)) row->click();
        shot(name);
        navigator.pop();
        spinFor(400);
    };
    openEntry(admin, SettingsPage::Entry::appearance, "theme-sheet");
    openEntry(admin, SettingsPage::Entry::language, "language-sheet");
    openEntry(admin, SettingsPage::Entry::smsSettings, "sms-numbers");
    openEntry(admin, SettingsPage::Entry::notificationSettings, "notifications");
    openEntry(admin, SettingsPage::Entry::contactUs, "contact-us");
    auto config = std::make_shared<BusinessNumberConfig>();
    config->destinations = texting;
    config->selectedNumber = texting[0].destinationNumber;
    NavigationUtils::push(admin, new ChangeBusinessNumberPage(config));
    shot("business-numbers");
    navigator.pop();
    NavigationUtils::push(admin, new BackgroundCallsSettingsPage());
    shot("background-calls");
    navigator.pop();
    spinFor(300);
    navigator.pop();
    spinFor(300);

    // A plain user: no roles, and only this feature's own entries.
    n.roles->call = n.roles->texting = n.roles->admin = false;
    SettingsRoutes::current() = SettingsRoutes();
    navigator.push(new SettingsPage());
    shot("settings-user");
    // Narrow window.
    navigator.resize(560, 900);
    shot("settings-narrow");
    navigator.pop();
    spinFor(300);

    Injector::setInstanceForTesting(nullptr);
    return ok ? 0 : 1;
}
