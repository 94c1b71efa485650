/*
 * Drives the settings page and the pages opened from it as real widgets inside an AppNavigator,
 * with fake neighbours behind the blocs. A test first sets the roles, answers and routes it needs,
 * then calls open(), clicks rows or switches, and checks the widgets, the navigator's top page,
 * the messages shown and the journal of calls the fakes recorded. Settings made before open()
 * shape the first load; those made later affect the next read or store. Routes, the link opener,
 * the theme and the language are process-wide, so they are put back after use.
 */
#include "ui/common/sign_out_notice.h"
#include "settings_fakes.h"

#include "res/strings/language_controller.h"
#include "res/theme/theme_controller.h"
#include "support/current_strings.h"
#include "support/registry_scope.h"
#include "support/snack_bar_log.h"
#include "support/wait.h"
#include "domain/exceptions/unfinished_sign_out.h"
#include "ui/base/notices/app_toast.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/call/sip_call/sip_connecting_indicator_bloc.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/login/login_bloc.h"
#include "ui/settings/change_business_number_bloc.h"
#include "ui/settings/change_business_number_page.h"
#include "ui/settings/change_sms_config_number_bloc.h"
#include "ui/settings/change_sms_config_page.h"
#include "ui/settings/contact_us_page.h"
#include "ui/settings/destination_picker_view.h"
#include "ui/settings/external_links.h"
#include "ui/settings/notification_settings_bloc.h"
#include "ui/settings/notification_settings_page.h"
#include "ui/settings/settings_bloc.h"
#include "ui/settings/settings_choice_sheet.h"
#include "ui/settings/settings_domain_card.h"
#include "ui/settings/call_forwarding/call_forwarding_bloc.h"
#include "ui/settings/call_forwarding/call_forwarding_page.h"
#include "ui/settings/settings_entry_row.h"
#include "ui/settings/settings_header.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/settings_routes.h"
#include "ui/settings/settings_switch.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using Entry = SettingsPage::Entry;

// The registry scope supplies the blocs and the neighbours record what those blocs ask for. Tests
// reach the page through the raw pointers here, which are valid only after open().
class SettingsPageTest : public ::testing::Test {
protected:
    RegistryScope scope;
    SettingsNeighbours n;
    AppNavigator* navigator = nullptr;
    SettingsRoutes builtRoutes;
    SettingsPage* page = nullptr;
    QList<QUrl> opened;
    // What the link opener reports back to the page. False plays a system that has no program for
    // the link; the address is recorded in opened either way.
    bool openerAnswer = true;

    void SetUp() override
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([this](Injector&) { return n.logger; });
        auto sip = n.sip;
        // The lookup holds its own copy of the sip pointer, so it answers with the same call
        // manager however often it is asked.
        const DoNotDisturbSwitch::SipLookup lookup = [sip]() -> std::shared_ptr<SipCallManager> { return sip; };
        // Each run of a factory makes a new bloc, but all of them work on the same fakes in n.
        // That is how a change stored through one page can be seen by another.
        i.registerFactory<SettingsBloC>([this, lookup](Injector&) {
            return std::make_shared<SettingsBloC>(n.users, n.calls, n.logger, n.roles, n.configs, n.billing,
                                                  n.permissions, n.contacts, n.dndSwitch(), lookup);
        });
        i.registerFactory<NotificationSettingsBloC>([this](Injector&) {
            return std::make_shared<NotificationSettingsBloC>(n.users, n.configs, n.logger, n.dndSwitch());
        });
        i.registerFactory<LoginBloC>([this](Injector&) {
            return std::make_shared<LoginBloC>(n.users, n.logger, n.configs, n.roles);
        });
        i.registerFactory<ChangeSMSConfigNumberBloC>([this](Injector&) {
            return std::make_shared<ChangeSMSConfigNumberBloC>(n.calls, n.messages, n.logger);
        });
        User user;
        user.name = QStringLiteral("Dana");
        user.lastName = QStringLiteral("Demo");
        user.email = QStringLiteral("dana@acme.test");
        Domain acme;
        acme.domainUuid = QStringLiteral("u-1");
        acme.domainName = QStringLiteral("acme.pbx.example");
        // Deliberately longer than the card's 30 characters: the cut falls right after the space
        // behind "Headquarters", which is why the expected label has a space before its dots.
        acme.domainDescription = QStringLiteral("Acme Corporation Headquarters Miami");
        user.domainsUsers = {acme};
        n.users->user = Result<User>::success(user);
        n.users->domain = Result<std::optional<QString>>::success(QStringLiteral("u-1"));
        ExternalLinks::setOpener([this](const QUrl& url) {
            opened << url;
            return openerAnswer;
        });
        // current() hands out a reference to shared routes. The built ones are kept aside and
        // replaced by an empty set, so an entry that needs a route stays hidden until a test
        // supplies one.
        builtRoutes = SettingsRoutes::current();
        SettingsRoutes::current() = SettingsRoutes();
    }
    void TearDown() override
    {
        // The navigator goes first, while the fakes its pages use still exist. It is null if a
        // test never opened a page or has already deleted it, and deleting null does nothing.
        delete navigator;
        // Runs pending deleteLater() calls now. Left in the queue, they would destroy widgets
        // during a later test, after this fixture's members are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The opener captures this fixture, so it must not outlive it.
        ExternalLinks::setOpener({});
        SettingsRoutes::current() = builtRoutes;
        AppToast::dismiss();
    }

    // Call it after the roles, answers and routes are set, because the page reads them while it is
    // shown. It returns void, as ASSERT_TRUE requires, and leaves its result in the page field.
    void open()
    {
        navigator = new AppNavigator();
        // A fixed size makes the layout independent of the platform's default window size.
        navigator->resize(900, 1400);
        navigator->show();
        page = new SettingsPage();
        navigator->push(page);
        ASSERT_TRUE(waitUntil([&] { return navigator->top() == page && page->isVisible(); }));
        // What the page asked its neighbours for on showing has answered.
        settle();
    }
    // An empty string means that no toast is up, so tests can check for silence without handling a
    // null pointer.
    QString toast() const { return AppToast::current() ? AppToast::current()->message() : QString(); }
};

TEST_F(SettingsPageTest, APlainUserSeesLocksAndNoRoleValues)
{
    open();
    EXPECT_EQ(page->entryRow(Entry::doNotDisturb)->trailing(), SettingsEntryRow::Trailing::lock);
    // A locked row has no switch at all, so a null pointer is the expected answer here and not a
    // failed lookup.
    EXPECT_EQ(page->dndSwitch(), nullptr);
    SettingsEntryRow* sms = page->entryRow(Entry::smsSettings);
    ASSERT_NE(sms, nullptr);
    EXPECT_EQ(sms->trailing(), SettingsEntryRow::Trailing::lock);
    EXPECT_FALSE(sms->acts());
    // The sub-pages of other features are not there yet: their entries stay hidden.
    for (Entry e : {Entry::callingMode, Entry::audioDevices, Entry::callForwarding, Entry::callSummary, Entry::billing,
                    Entry::security, Entry::backgroundCalls})
        EXPECT_EQ(page->entryRow(e), nullptr) << static_cast<int>(e);
    // Without roles, opening the page must not cause any call that the fakes write down; the
    // joined journal names the culprit if one appears.
    EXPECT_TRUE(n.journal->isEmpty()) << n.journal->join(QStringLiteral(", ")).toStdString();
    ASSERT_NE(page->domainCard(), nullptr) << "one domain still shows the switcher";
    EXPECT_EQ(page->domainCard()->label(), QStringLiteral("Acme Corporation Headquarters ..."));
    EXPECT_FALSE(page->showsBanner());
    EXPECT_TRUE(page->footerVersionText().startsWith(s().version() + QStringLiteral(": ")));
}

TEST_F(SettingsPageTest, AnAdminSeesTheEntriesOnceTheirRoutesExist)
{
    // Set before open(), as the page takes its roles while loading.
    n.roles->call = n.roles->texting = n.roles->admin = true;
    n.billing->balance = 12.5;
    int billingOpened = 0;
    // An entry appears once its route holds a callable. The counter proves that the click goes
    // through the route; the calling-mode route can be empty because that row is only looked at.
    SettingsRoutes::current().billing = [&](QWidget*) { ++billingOpened; };
    SettingsRoutes::current().callingMode = [](QWidget*) {};
    n.calls->favourite = Result<std::optional<Destination>>::success(Destination{"d-1", "+13055550100"});
    open();
    ASSERT_NE(page->entryRow(Entry::billing), nullptr);
    EXPECT_EQ(page->entryRow(Entry::billing)->subtitle(), QStringLiteral("$12.50"));
    EXPECT_EQ(page->entryRow(Entry::callingMode)->subtitle(), QStringLiteral("VoIP"));
    EXPECT_EQ(page->entryRow(Entry::smsSettings)->subtitle(), QStringLiteral("(305) 555-0100"));
    EXPECT_NE(page->dndSwitch(), nullptr);
    page->entryRow(Entry::billing)->click();
    EXPECT_EQ(billingOpened, 1);
    // Closing the billing sheet reads the balance again.
    n.journal->clear();
    // Called directly with an invalid QVariant, as if a sheet closed without a result. The journal
    // was cleared just before, so the exact comparison shows that the balance is the one thing
    // read again.
    page->subPageClosed(QVariant());
    EXPECT_EQ(*n.journal, QStringList{QStringLiteral("balance")});
}

// The first value shows no toast; a toggle shows its toast and hides the
// notification entry at once.
TEST_F(SettingsPageTest, DoNotDisturbSwitchToastsAndHidesNotifications)
{
    n.roles->call = true;
    // The stored value is on before the page opens, so the switch must start checked and the
    // notification entry must start hidden.
    n.configs->realDnd = true;
    open();
    EXPECT_TRUE(page->dndSwitch()->isChecked());
    EXPECT_TRUE(toast().isEmpty()) << "the first value, even when on, shows no toast";
    EXPECT_EQ(page->entryRow(Entry::notificationSettings), nullptr);

    page->dndSwitch()->click();
    EXPECT_FALSE(page->dndSwitch()->isChecked());
    EXPECT_EQ(toast(), s().dndOnToastMsgOff());
    EXPECT_NE(page->entryRow(Entry::notificationSettings), nullptr);
    // Switching off has to reach the phone side too, not just the switch and the toast; the fakes
    // record that as this journal line.
    EXPECT_TRUE(n.journal->contains(QStringLiteral("X-DND 0")));
    page->dndSwitch()->click();
    EXPECT_EQ(toast(), s().dndToastMsgOn());
    EXPECT_EQ(page->entryRow(Entry::notificationSettings), nullptr);
}

// "Incoming Call" in the notification settings switches do-not-disturb:
// back on the settings page its switch, the notification entry and the
// line's dot show it, with no toast of the page's own.
TEST_F(SettingsPageTest, TheDoNotDisturbSwitchFollowsIncomingCall)
{
    n.roles->call = true;
    n.configs->voip = false;
    n.configs->cellular = true;
    // Registered here and not in SetUp because this test is about the header's dot, which needs
    // the connection state. It has to be in place before open() builds the page.
    scope.injector().registerFactory<SipConnectingIndicatorBloC>([this](Injector&) {
        return std::make_shared<SipConnectingIndicatorBloC>(n.calls, n.configs, n.sip, n.globalStatus);
    });
    open();
    ASSERT_NE(page->dndSwitch(), nullptr);
    EXPECT_FALSE(page->dndSwitch()->isChecked());
    const QuorvixColors& colors = QuorvixColorsX::colors(page);
    // The colour arrives after the page is shown. An invalid QColor means that no dot has been set
    // yet, so the test waits for a valid one before comparing.
    ASSERT_TRUE(waitUntil([&] { return page->header()->chipDot().isValid(); }, 3000));
    EXPECT_EQ(page->header()->chipDot(), colors.success);

    page->entryRow(Entry::notificationSettings)->click();
    auto* notifications = qobject_cast<NotificationSettingsPage*>(navigator->top());
    ASSERT_NE(notifications, nullptr);
    // The two switches are opposites: turning incoming calls off stores do-not-disturb as on, so
    // the settings page must show its own switch checked after the return.
    notifications->incomingCallSwitch()->click();
    ASSERT_FALSE(notifications->incomingCallSwitch()->isChecked());
    navigator->maybePop();
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == page; }, 3000));
    EXPECT_TRUE(page->dndSwitch()->isChecked());
    EXPECT_EQ(page->entryRow(Entry::notificationSettings), nullptr);
    EXPECT_EQ(page->header()->chipDot(), colors.warning);
    EXPECT_TRUE(toast().isEmpty());

    // And back off from there.
    n.dndSwitch()->store(false);
    // The value was stored outside both pages, with no click and no navigation, so these checks
    // pass only if the page listens to the shared do-not-disturb state.
    EXPECT_FALSE(page->dndSwitch()->isChecked());
    EXPECT_NE(page->entryRow(Entry::notificationSettings), nullptr);
    EXPECT_EQ(page->header()->chipDot(), colors.success);
}

// Failures on the settings page say why, once, and leave it as it was.
TEST_F(SettingsPageTest, FailuresAreSaidOnceAndChangeNothing)
{
    // Both roles are needed: the call role gives the do-not-disturb switch used further down, and
    // the texting role makes the page load the message numbers that fail.
    n.roles->call = true;
    n.roles->texting = true;
    n.calls->messageNumbers = Result<QList<Destination>>::error(QStringLiteral("No connection to the service"));
    // Watches every window from before the page opens: the texting numbers'
    // failure is said while it opens.
    SnackBarLog said;
    open();
    EXPECT_EQ(said.messages(), QStringList{QStringLiteral("No connection to the service")})
        << said.messages().join(QStringLiteral(" | ")).toStdString();
    SettingsEntryRow* sms = page->entryRow(Entry::smsSettings);
    ASSERT_NE(sms, nullptr);
    EXPECT_FALSE(sms->loading()) << "the entry does not wait for good";
    n.journal->clear();
    // The service works again from here. The click on the entry reads the numbers anew and fills
    // in the subtitle, but does not push the picker, so the settings page stays on top.
    n.calls->messageNumbers = Result<QList<Destination>>::success({Destination{"d-1", "+13055550100"}});
    n.calls->favourite = Result<std::optional<Destination>>::success(Destination{"d-1", "+13055550100"});
    sms->click();
    EXPECT_TRUE(n.journal->contains(QStringLiteral("message numbers"))) << "opening it asks again";
    EXPECT_EQ(sms->subtitle(), QStringLiteral("(305) 555-0100"));
    EXPECT_EQ(navigator->top(), page);

    // The store now refuses the new value. The switch must fall back to off, and the notification
    // entry, which depends on the same value, must remain.
    n.configs->refuseNoDisturb = true;
    page->dndSwitch()->click();
    EXPECT_FALSE(page->dndSwitch()->isChecked());
    EXPECT_TRUE(toast().isEmpty()) << "no toast of the opposite value";
    EXPECT_NE(page->entryRow(Entry::notificationSettings), nullptr);

    n.users->logOutAnswer = Result<bool>::error(QStringLiteral("The service cannot be reached"));
    page->entryRow(Entry::logout)->click();
    // Waits for the third message, then lets the loop settle, so that the exact list below would
    // also catch a fourth one arriving late.
    EXPECT_TRUE(waitUntil([&] { return said.messages().size() >= 3; }));
    // Everything the sign-out left for the event loop has run: a message it
    // still had to give has been given.
    settle();
    EXPECT_EQ(navigator->top(), page);
    EXPECT_EQ(said.messages(), (QStringList{QStringLiteral("No connection to the service"), s().settingNotSaved(),
                                            SignOutNotice::failed()}))
        << said.messages().join(QStringLiteral(" | ")).toStdString();
}

// The forwarding page opened while the settings page has no numbers (their
// load failed) reads them itself; what it saves still refreshes the entry.
TEST_F(SettingsPageTest, ForwardingSavedWithoutTheSummaryRefreshesIt)
{
    n.roles->call = true;
    SettingsRoutes::current().callForwarding = builtRoutes.callForwarding;
    scope.injector().registerSingleton<CallRepository>([this](Injector&) { return n.calls; });
    scope.injector().registerFactory<CallForwardingBloC>(
        [this](Injector&) { return std::make_shared<CallForwardingBloC>(n.calls, n.logger); });
    n.calls->voice = Result<QList<Destination>>::error(QStringLiteral("No connection to the service"));
    open();
    SettingsEntryRow* entry = page->entryRow(Entry::callForwarding);
    ASSERT_NE(entry, nullptr);
    // The optional is empty because the load failed, which differs from a list that loaded with no
    // numbers in it.
    ASSERT_FALSE(page->voiceDestinations());

    Destination number{QStringLiteral("v-1"), QStringLiteral("+13055550100")};
    number.destinationForwardingStatus = QStringLiteral("true");
    number.ringGroupForwardDestination = QStringLiteral("3055550111");
    // The load succeeds from now on, but the settings page has not asked again, so the forwarding
    // page has to fetch the number by itself.
    n.calls->voice = Result<QList<Destination>>::success({number});
    entry->click();
    auto* forwarding = qobject_cast<CallForwardingPage*>(navigator->top());
    ASSERT_NE(forwarding, nullptr);
    ASSERT_EQ(forwarding->switches().size(), 1);
    // Prepared before the click, so that any read after the save finds the number as the service
    // would hold it, with forwarding off.
    number.destinationForwardingStatus = QStringLiteral("false");
    n.calls->voice = Result<QList<Destination>>::success({number});
    forwarding->switches()[0]->click();
    ASSERT_TRUE(n.journal->contains(QStringLiteral("forwarding v-1 false")));
    // Removes the forwarding page's own reads, so that "voice destinations" below can come only
    // from what happens once that page closes.
    n.journal->clear();
    navigator->maybePop();
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == page; }, 3000));
    EXPECT_TRUE(n.journal->contains(QStringLiteral("voice destinations"))) << "the summary is read again";
    EXPECT_EQ(entry->subtitle(), s().off());
}

// The business-number picker: the offered numbers with the chosen one
// marked; a pick the store refuses is said once and the page stays as it
// was; a pick stored closes it with true.
TEST_F(SettingsPageTest, TheBusinessNumberPickerStoresThePick)
{
    scope.injector().registerFactory<ChangeBusinessNumberBloC>(
        [this](Injector&) { return std::make_shared<ChangeBusinessNumberBloC>(n.calls, n.logger); });
    open();
    const Destination main{QStringLiteral("d-1"), QStringLiteral("+13055550100")};
    const Destination service{QStringLiteral("d-2"), QStringLiteral("+13055550200")};
    // The page gets its numbers from this config and not from a repository, so no load has to
    // finish before the rows are compared.
    auto config = std::make_shared<BusinessNumberConfig>();
    config->destinations = {main, service};
    config->selectedNumber = main.destinationNumber;
    // Stays empty until the pushed page closes. That separates "still open" from "closed with
    // false".
    std::optional<QVariant> result;
    auto* picker = new ChangeBusinessNumberPage(config);
    NavigationUtils::push(page, picker, [&](const QVariant& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == picker; }, 3000));
    const QList<DestinationUIModel> shown = {{main, true}, {service, false}};
    EXPECT_EQ(picker->picker()->rows(), shown);

    // Limited to the navigator and started after the push, so it collects just the messages that
    // the picks cause.
    SnackBarLog said(navigator);
    n.calls->saveAnswer = Result<bool>::error(QStringLiteral("disk full"));
    picker->picker()->pick(1);
    // The user gets the general text; the reason "disk full" from the store is not shown. The row
    // marks stay as before and nothing is recorded as the stored default.
    EXPECT_EQ(said.messages(), QStringList{s().internalServerError()});
    EXPECT_EQ(navigator->top(), picker);
    EXPECT_EQ(picker->picker()->rows(), shown);
    EXPECT_FALSE(n.calls->storedDefault);
    EXPECT_FALSE(result);

    n.calls->saveAnswer = Result<bool>::success(true);
    // The same row is picked again, which also shows that a refused pick does not block a second
    // try.
    picker->picker()->pick(1);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_TRUE(result->toBool());
    EXPECT_EQ(n.calls->storedDefault, service);
    EXPECT_EQ(navigator->top(), page);
}

TEST_F(SettingsPageTest, ThemeAndLanguageSheetsApplyTheChoice)
{
    // Both controllers are single instances shared by all tests, so an earlier choice has to be
    // cleared before the starting subtitle can be relied on.
    ThemeController::instance().resetForTesting();
    LanguageController::instance().resetForTesting();
    CustomLocalizationsDelegate().load(AppLocale::english());
    open();
    EXPECT_EQ(page->entryRow(Entry::appearance)->subtitle(), s().themeLight());
    page->entryRow(Entry::appearance)->click();
    SettingsChoiceSheet* sheet = nullptr;
    // The assignment inside the condition is intended: each poll looks for the sheet again and
    // keeps the pointer once it is there.
    ASSERT_TRUE(waitUntil([&] { return (sheet = navigator->findChild<SettingsChoiceSheet*>()) != nullptr; }));
    ASSERT_EQ(sheet->choices().size(), 3);
    EXPECT_TRUE(sheet->choices()[0].current);
    sheet->choose(1);
    EXPECT_TRUE(waitUntil([&] { return page->entryRow(Entry::appearance)->subtitle() == s().themeDark(); }));
    EXPECT_EQ(ThemeController::instance().current(), ThemeMode::dark);
    EXPECT_EQ(page->entryRow(Entry::appearance)->subtitle(), s().themeDark());

    page->entryRow(Entry::language)->click();
    SettingsChoiceSheet* languages = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The theme sheet may still be a child of the navigator while it closes. The number of
        // choices tells them apart: three themes, two languages.
        for (SettingsChoiceSheet* candidate : navigator->findChildren<SettingsChoiceSheet*>())
            if (candidate->choices().size() == 2) languages = candidate;
        return languages != nullptr;
    }));
    languages->choose(1);
    EXPECT_TRUE(waitUntil([&] { return LanguageController::instance().languageCode() == QStringLiteral("es"); }));
    // The application view re-texts every page on a language change.
    QEvent retext(QEvent::LanguageChange);
    // The test has no application view, so it delivers the event itself. sendEvent runs the
    // handler before it returns, and the new texts can be checked straight away.
    QCoreApplication::sendEvent(page, &retext);
    ASSERT_NE(page->entryRow(Entry::language), nullptr);
    EXPECT_EQ(page->entryRow(Entry::language)->subtitle(), QStringLiteral(u"Español"));

    ThemeController::instance().resetForTesting();
    // Language and text table are put back together. Otherwise later tests would compare against
    // Spanish strings.
    LanguageController::instance().setLanguage(QStringLiteral("en"));
    LanguageController::instance().resetForTesting();
    CustomLocalizationsDelegate().load(AppLocale::english());
}

// The hub's content is built once: a language switch re-texts the same
// rows, and a role gained after a domain change turns the same
// do-not-disturb row's lock into its switch.
TEST_F(SettingsPageTest, TheContentIsBuiltOnceAndFollowsChanges)
{
    LanguageController::instance().resetForTesting();
    CustomLocalizationsDelegate().load(AppLocale::english());
    open();
    // The pointer is kept to compare identity: an equal address after each change means that the
    // body was updated in place and not rebuilt.
    auto* content = page->findChild<QWidget*>(QStringLiteral("settingsBody"));
    ASSERT_NE(content, nullptr);
    const QList<Entry> shown = {Entry::doNotDisturb, Entry::notificationSettings, Entry::smsSettings,
                                Entry::appearance, Entry::language, Entry::faqs, Entry::contactUs, Entry::logout};
    QList<SettingsEntryRow*> rows;
    for (Entry e : shown) rows << page->entryRow(e);
    // Without this guard a row missing both before and after a change would compare null with null
    // and pass.
    ASSERT_FALSE(rows.contains(nullptr));
    EXPECT_EQ(page->dndSwitch(), nullptr);

    LanguageController::instance().setLanguage(QStringLiteral("es"));
    // The controller holds the chosen language while the delegate loads the table that s() reads,
    // so both steps come before the event that makes the page read its texts again.
    CustomLocalizationsDelegate().load(AppLocale::spanish());
    QEvent retext(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page, &retext);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("settingsBody")), content);
    for (int i = 0; i < shown.size(); ++i) EXPECT_EQ(page->entryRow(shown[i]), rows[i]) << i;
    EXPECT_EQ(page->entryRow(Entry::faqs)->title(), s().faqs());
    EXPECT_EQ(page->entryRow(Entry::logout)->title(), s().logout());
    EXPECT_EQ(s().logout(), QStringLiteral(u"Cerrar sesión")) << "the Spanish table is loaded";

    n.roles->call = true;
    // The changed role is not noticed by itself; choosing a domain makes the page read the roles
    // again. Picking the domain that is already current is enough for that.
    page->chooseDomain(QStringLiteral("acme.pbx.example"));
    ASSERT_TRUE(waitUntil([&] { return page->dndSwitch() != nullptr; })) << "the role reached the hub";
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("settingsBody")), content);
    for (int i = 0; i < shown.size(); ++i) EXPECT_EQ(page->entryRow(shown[i]), rows[i]) << i;
    EXPECT_EQ(page->entryRow(Entry::doNotDisturb)->trailing(), SettingsEntryRow::Trailing::widget);

    LanguageController::instance().setLanguage(QStringLiteral("en"));
    LanguageController::instance().resetForTesting();
    CustomLocalizationsDelegate().load(AppLocale::english());
}

TEST_F(SettingsPageTest, WebEntriesOpenTheirAddressesAndARefusalIsSaid)
{
    open();
    page->entryRow(Entry::faqs)->click();
    page->entryRow(Entry::privacy)->click();
    // The first two links are accepted and the third is refused, yet all three appear in opened
    // because the opener records the address before it answers.
    openerAnswer = false;
    page->entryRow(Entry::legalTerms)->click();
    ASSERT_EQ(opened.size(), 3);
    // Compares the paths alone, so the test does not depend on the host in front of them.
    EXPECT_EQ(opened[0].path(), QStringLiteral("/help-center"));
    EXPECT_EQ(opened[1].path(), QStringLiteral("/privacy"));
    EXPECT_EQ(opened[2].path(), QStringLiteral("/terms"));
    EXPECT_TRUE(n.logger->errors.contains(QStringLiteral("Could not launch ") + opened[2].toString()));
    ASSERT_NE(SnackBarView::shownIn(navigator), nullptr) << "the user is told, not only the log";
    EXPECT_EQ(SnackBarView::shownIn(navigator)->message(), s().noProgramForLink());
}

TEST_F(SettingsPageTest, SignOutLeadsToTheSignInPage)
{
    open();
    page->entryRow(Entry::logout)->click();
    ASSERT_TRUE(waitUntil([&] {
        // The class name is read from the meta-object, so the test does not need the LoginPage
        // type. The null check covers moments when the navigator has no top page.
        return navigator->top() && QString::fromLatin1(navigator->top()->metaObject()->className()) == "LoginPage";
    }));
    EXPECT_TRUE(n.journal->contains(QStringLiteral("sign out")));
    // A depth of one means that the settings page was replaced and not covered, so going back
    // cannot lead into the signed-out account.
    EXPECT_EQ(navigator->depth(), 1);
}

// Once the credentials are gone the sign-in page comes, saying what was left
// on this computer; a sign-out that kept them stays and says it failed.
TEST_F(SettingsPageTest, ASignOutThatLeftSomethingReachesTheSignInPageAndSaysWhat)
{
    using Leftover = UnfinishedSignOut::Leftover;
    // signIn tells whether the credentials are gone and the sign-in page is due. An error answer
    // alone does not decide that: all four cases are errors, and three of them still sign out.
    struct Case {
        const char* name;
        Result<bool> answer;
        bool signIn;
        QString said;
    };
    // The notice is a sentence, a space, the leftovers joined by commas and a full stop. The
    // second argument false marks that nothing was noted for the next start, which selects the
    // other opening sentence. A plain error without UnfinishedSignOut means that the credentials
    // were kept.
    const Case cases[] = {
        {"downloads left", Result<bool>::error(AppError::of(UnfinishedSignOut({Leftover::accountFiles}))), true,
         s().signOutUnfinished() + QStringLiteral(" ") + s().leftoverAccountFiles() + QStringLiteral(".")},
        {"lists and details left",
         Result<bool>::error(AppError::of(UnfinishedSignOut({Leftover::savedAccount, Leftover::offlineLists}))), true,
         s().signOutUnfinished() + QStringLiteral(" ") + s().leftoverSavedAccount() + QStringLiteral(", ") +
             s().leftoverOfflineLists() + QStringLiteral(".")},
        // Nothing will remove it at the next start: the notice does not say so.
        {"downloads left and no mark for the next start",
         Result<bool>::error(AppError::of(UnfinishedSignOut({Leftover::accountFiles}, false))), true,
         s().signOutUnfinishedUnnoted() + QStringLiteral(" ") + s().leftoverAccountFiles() + QStringLiteral(".")},
        {"credentials kept", Result<bool>::error(QStringLiteral("keyring locked")), false, s().signOutFailed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own navigator and page, so a message or a sign-in page from the
        // previous case cannot satisfy the waits below.
        open();
        n.users->logOutAnswer = c.answer;
        page->entryRow(Entry::logout)->click();
        ASSERT_TRUE(waitUntil([&] { return SnackBarView::shownIn(navigator) != nullptr; }));
        EXPECT_EQ(SnackBarView::shownIn(navigator)->message(), c.said);
        ASSERT_NE(navigator->top(), nullptr);
        EXPECT_EQ(QString::fromLatin1(navigator->top()->metaObject()->className()) == QStringLiteral("LoginPage"),
                  c.signIn);
        if (c.signIn) EXPECT_EQ(navigator->depth(), 1);
        else EXPECT_EQ(navigator->top(), page);
        delete navigator;
        // TearDown deletes this pointer as well, so it must be null after the last case or the
        // navigator would be deleted twice.
        navigator = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SettingsPageTest, TheSmsPickerStaysOpenUntilTheServiceAccepts)
{
    n.roles->texting = true;
    // Two numbers and no favourite: the entry has something to offer, and the second row can be
    // picked as a real change.
    n.calls->messageNumbers =
        Result<QList<Destination>>::success({Destination{"d-1", "+13055550100"}, Destination{"d-2", "+13055550200"}});
    open();
    page->entryRow(Entry::smsSettings)->click();
    ChangeSMSConfigPage* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = qobject_cast<ChangeSMSConfigPage*>(navigator->top())) != nullptr; }));
    n.messages->answer = Result<bool>::error(QStringLiteral("HTTP 500"));
    picker->picker()->pick(1);
    // Once the refusal is said, and what it started has run, the page is
    // still there.
    ASSERT_TRUE(waitUntil([&] { return SnackBarView::shownIn(navigator) != nullptr; }));
    settle();
    EXPECT_EQ(navigator->top(), picker) << "a refusal keeps the page";
    // Clears the refusal's message before the second try, if it has not already gone by itself.
    if (SnackBarView* shown = SnackBarView::shownIn(navigator)) shown->dismiss();
    n.messages->answer = Result<bool>::success(true);
    // The numbers were read when the page opened, so that entry has to go before the reload can be
    // proved.
    n.journal->clear();
    picker->picker()->pick(1);
    EXPECT_TRUE(waitUntil([&] { return navigator->top() == page; })) << "accepted: the page closes";
    settle();
    EXPECT_TRUE(n.journal->contains(QStringLiteral("message numbers"))) << "and the settings page reloads the numbers";
}

TEST_F(SettingsPageTest, ContactUsRowsOpenTheirLinksAndARefusalShowsTheError)
{
    open();
    page->entryRow(Entry::contactUs)->click();
    ContactUsPage* contact = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (contact = qobject_cast<ContactUsPage*>(navigator->top())) != nullptr; }));
    // Calls the slot behind the row directly. The opener still accepts here, so no message may
    // appear.
    contact->openLink(ContactUsPage::telephoneAddress());
    EXPECT_EQ(SnackBarView::shownIn(navigator), nullptr);
    openerAnswer = false;
    contact->openLink(ContactUsPage::mailAddress());
    ASSERT_NE(SnackBarView::shownIn(navigator), nullptr);
    EXPECT_EQ(SnackBarView::shownIn(navigator)->message(), s().noProgramForLink()) << "said as it is";
    EXPECT_EQ(navigator->top(), contact) << "the page stays";
    // Both attempts were passed to the opener, the refused one included, and the schemes show that
    // each address kept its kind.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("tel"));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
}

TEST_F(SettingsPageTest, NotificationSwitchesMoveOnlyWithTheStoredValue)
{
    open();
    page->entryRow(Entry::notificationSettings)->click();
    NotificationSettingsPage* notifications = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (notifications = qobject_cast<NotificationSettingsPage*>(navigator->top())) != nullptr; }));
    // Incoming calls start on because do-not-disturb is off in the fakes; the switch shows the
    // inverse of the stored value.
    EXPECT_TRUE(notifications->incomingCallSwitch()->isChecked());
    EXPECT_TRUE(notifications->incomingMessagesSwitch()->isChecked());
    n.configs->refuseNoDisturb = true;
    SnackBarLog said(navigator);
    notifications->incomingCallSwitch()->click();
    EXPECT_TRUE(notifications->incomingCallSwitch()->isChecked()) << "refused: stays where the store is";
    EXPECT_EQ(said.messages(), QStringList{s().settingNotSaved()}) << "and says why, once";
    // Lifting the refusal lets the same click go through, which shows that the earlier failure
    // left the switch usable.
    n.configs->refuseNoDisturb = false;
    notifications->incomingCallSwitch()->click();
    EXPECT_FALSE(notifications->incomingCallSwitch()->isChecked());
    // Turning incoming calls off must set both values, the stored setting and the do-not-disturb
    // state that the settings page reads.
    EXPECT_TRUE(n.configs->noDisturb);
    EXPECT_TRUE(n.configs->realDnd);
}

} // namespace
