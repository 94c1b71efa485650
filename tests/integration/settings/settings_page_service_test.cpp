// The settings page as a user meets it, against the local test service and
// Kamailio: the account with two domains signs in through the sign-in page,
// opens Settings in the home shell and works the page. Each test is a fresh
// computer: keyring items of its own on the test peers' Secret Service and
// its own preferences.
#include "integration/sign_in/sign_in_fixture.h"
#include "sipp_process.h"

#include "app.h"
#include "data/secure/keychain_secure_store_backend.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/message_repository.h"
#include "domain/repository/user_repository.h"
#include "platform/core/platform_services.h"
#include "platform/core/settings_preferences.h"
#include "res/strings/language_controller.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/theme_controller.h"
#include "sip/sip_call_manager.h"
#include "support/current_strings.h"
#include "support/snack_bar_log.h"
#include "support/fakes/call_manager_fakes.h"
#include "support/wait.h"
#include "ui/base/notices/app_toast.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/home/desktop_side_nav.h"
#include "ui/home/home_page.h"
#include "ui/home/home_tab.h"
#include "ui/home/side_nav_item.h"
#include "ui/login/login_field.h"
#include "ui/login/login_page.h"
#include "ui/login/login_submit_button.h"
#include "ui/settings/settings_choice_sheet.h"
#include "ui/settings/settings_domain_card.h"
#include "ui/settings/settings_entry_row.h"
#include "ui/settings/settings_entry_state.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/settings_switch.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kMultiEmail = QStringLiteral("multi@quorvix.test");
const QString kMultiPassword = QStringLiteral("Multi-Passw0rd");
const QString kMultiCode = QStringLiteral("135790");
const QString kAcme = QStringLiteral("7d0b1f3e-0c55-4c1e-9a43-2b7a1f0f5a01");
const QString kAcmeWest = QStringLiteral("a3c2e0d4-4b9a-4f5e-8f1d-6c3b2a1e0f02");
const QString kExtension = QStringLiteral("1004");
constexpr int kNetworkMs = 20000;
constexpr int kSettingsSlot = static_cast<int>(HomeTab::settings);

QString kamailioLog()
{
    QFile f(qEnvironmentVariable("QUORVIX_KAMAILIO_LOG"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class SettingsPageService : public SignInFixture {
protected:
    SettingsPageService() : SignInFixture(QStringLiteral("QuorvixSettingsTest-"), QSize(1200, 900)) {}

    void SetUp() override
    {
        for (const char* v : {"QUORVIX_KAMAILIO_LOG", "QUORVIX_KAMAILIO_UDP_PORT"}) {
            if (qEnvironmentVariableIsEmpty(v))
                GTEST_FAIL() << v << " is not set: run through tests/peers/with-peers";
        }
        SignInFixture::SetUp();
    }

    // Signs in through the sign-in page (with the account's code) and opens
    // Settings in the home shell.
    SettingsPage* signInAndOpenSettings()
    {
        start();
        LoginPage* login = waitForPage<LoginPage>();
        if (!login) return nullptr;
        type(login->emailField(), kMultiEmail);
        type(login->passwordField(), kMultiPassword);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        if (!waitUntil([&] { return login->showsSecondFactor(); }, kNetworkMs)) return nullptr;
        type(login->codeField(), kMultiCode);
        QTest::mouseClick(login->sendCodeButton(), Qt::LeftButton);
        homePage = waitForPage<HomePage>();
        if (!homePage) return nullptr;
        QTest::mouseClick(homePage->sideNav()->item(kSettingsSlot), Qt::LeftButton);
        return settings();
    }

    // The settings page the shell shows now (a domain change builds a new one).
    SettingsPage* settings()
    {
        SettingsPage* page = nullptr;
        waitUntil(
            [&] {
                page = homePage ? qobject_cast<SettingsPage*>(homePage->pageAt(kSettingsSlot)) : nullptr;
                return page && page->domainCard() && page->entryRow(SettingsPage::Entry::logout);
            },
            kNetworkMs);
        return page;
    }

    bool registered()
    {
        const auto calls = Injector::instance()->getDependency<SipCallManager>();
        bool up = false;
        return waitUntil(
            [&] {
                calls->isRegistered([&](bool answer) { up = answer; });
                return up;
            },
            kNetworkMs);
    }

    // The domains of the signed-in user, by uuid.
    Domain domainOf(const QString& uuid) const
    {
        const Result<User> user = Injector::instance()->getDependency<UserRepository>()->currentUser();
        if (user.isError()) return Domain();
        for (const Domain& d : user.value().domainsUsers)
            if (d.domainUuid == uuid) return d;
        return Domain();
    }
    QString domainNameOf(const QString& uuid) const { return domainOf(uuid).domainName; }

    // The service answers the session's next domain change with `status`.
    void refuseNextDomainChange(int status)
    {
        const auto token = Injector::instance()->getDependency<TokenDao>()->getSavedToken();
        ASSERT_TRUE(token);
        QNetworkAccessManager manager;
        QNetworkRequest request = serviceRequest(QStringLiteral("/_test/domains/refuse"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = manager.post(
            request,
            QJsonDocument(QJsonObject{{QStringLiteral("token"), token->token}, {QStringLiteral("status"), status}})
                .toJson());
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, kNetworkMs));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }

    QPointer<HomePage> homePage;
};

// Do-not-disturb from the page: Kamailio sees the REGISTER's "X-DND" turn 1
// and back to 0, and while it is on an incoming test call is refused busy.
TEST_F(SettingsPageService, DoNotDisturbReachesTheRegistrationAndRefusesCalls)
{
    SettingsPage* page = signInAndOpenSettings();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(registered()) << "the extension of the first domain registers";
    ASSERT_NE(page->dndSwitch(), nullptr) << "the first domain has the call role";
    EXPECT_FALSE(page->dndSwitch()->isChecked());

    const QRegularExpression on(QStringLiteral("REGISTER user=%1 expires=\\d+ .* x-dnd=1").arg(kExtension));
    const QRegularExpression off(QStringLiteral("REGISTER user=%1 expires=\\d+ .* x-dnd=0").arg(kExtension));
    const qsizetype before = kamailioLog().size();
    QTest::mouseClick(page->dndSwitch(), Qt::LeftButton);
    EXPECT_TRUE(page->dndSwitch()->isChecked());
    EXPECT_EQ(AppToast::current() ? AppToast::current()->message() : QString(), s().dndToastMsgOn());
    ASSERT_TRUE(waitUntil([&] { return kamailioLog().mid(before).contains(on); }, kNetworkMs))
        << kamailioLog().mid(before).toStdString();
    EXPECT_EQ(page->entryRow(SettingsPage::Entry::notificationSettings), nullptr);

    // sipp calls the extension and expects 486 Busy Here.
    SippProcess caller;
    ASSERT_TRUE(caller.start(QStringLiteral("uac_call_rejected"),
                             {QStringLiteral("-s"), kExtension, QStringLiteral("-key"), QStringLiteral("caller"),
                              QStringLiteral("ann")},
                             QStringLiteral("127.0.0.1:") + qEnvironmentVariable("QUORVIX_KAMAILIO_UDP_PORT")));
    EXPECT_EQ(caller.waitForExit(), 0) << caller.output().toStdString();

    const qsizetype middle = kamailioLog().size();
    QTest::mouseClick(page->dndSwitch(), Qt::LeftButton);
    EXPECT_FALSE(page->dndSwitch()->isChecked());
    ASSERT_TRUE(waitUntil([&] { return kamailioLog().mid(middle).contains(off); }, kNetworkMs))
        << kamailioLog().mid(middle).toStdString();
    EXPECT_EQ(prefs->value(QStringLiteral("no_disturb"))->toBool(), false);
    EXPECT_EQ(prefs->value(QStringLiteral("real_dnd"))->toBool(), false);
}

// The domain menu: to the second domain (its roles: no calls, billing) and
// back, each time on a fresh page that shows the domain as current.
TEST_F(SettingsPageService, ChangesDomainAndBack)
{
    SettingsPage* page = signInAndOpenSettings();
    ASSERT_NE(page, nullptr);
    const QStringList names = page->domainCard()->menuTexts();
    ASSERT_EQ(names.size(), 2);
    const auto users = Injector::instance()->getDependency<UserRepository>();
    const QString west = domainNameOf(kAcmeWest);
    ASSERT_FALSE(west.isEmpty());

    QPointer<SettingsPage> first = page;
    page->chooseDomain(west);
    ASSERT_TRUE(waitUntil([&] { return users->getCurrentDomain().value() == kAcmeWest && !first; }, kNetworkMs))
        << "the shell builds its pages anew after the change";
    page = settings();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->domainCard()->label(),
              SettingsEntryState::domainLabel(domainOf(kAcmeWest), SettingsEntryState::kCardLabelLimit));
    EXPECT_EQ(page->entryRow(SettingsPage::Entry::doNotDisturb)->trailing(), SettingsEntryRow::Trailing::lock)
        << "the second domain has no call role";

    QPointer<SettingsPage> second = page;
    page->chooseDomain(domainNameOf(kAcme));
    ASSERT_TRUE(waitUntil([&] { return users->getCurrentDomain().value() == kAcme && !second; }, kNetworkMs));
    page = settings();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->dndSwitch(), nullptr);
    EXPECT_TRUE(registered()) << "back in the first domain the extension registers again";
}

// A draft typed in one domain stays with it: the conversation, still open
// behind Settings while the domain changes, closes with the pages of the
// domain left and keeps its text and file there; the other domain does not
// show it, and back in the first the conversation shows it again.
TEST_F(SettingsPageService, ADraftStaysInTheDomainItWasTypedIn)
{
    QTemporaryDir picked;
    ASSERT_TRUE(picked.isValid());
    const QString quote = picked.filePath(QStringLiteral("quote.pdf"));
    {
        QFile f(quote);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
    }
    SettingsPage* page = signInAndOpenSettings();
    ASSERT_NE(page, nullptr);
    isolateConversations();
    const QString alice = QStringLiteral("cv-sms-0001");
    QPointer<ConversationPage> open = openConversation(homePage, alice);
    ASSERT_NE(open, nullptr);
    open->setComposerText(QStringLiteral("Typed in Acme"));
    open->controller().attachFile(quote);
    openSlot(homePage, HomeTab::settings);
    const auto messages = Injector::instance()->getDependency<MessageRepository>();
    const auto users = Injector::instance()->getDependency<UserRepository>();
    for (const QString& domain : {kAcmeWest, kAcme}) {
        SCOPED_TRACE(domain.toStdString());
        QPointer<SettingsPage> before = settings();
        ASSERT_NE(before, nullptr);
        if (domain == kAcmeWest) {
            ASSERT_TRUE(open) << "the conversation is open when the domain changes";
        }
        before->chooseDomain(domainNameOf(domain));
        ASSERT_TRUE(waitUntil([&] { return users->getCurrentDomain().value() == domain && !before; }, kNetworkMs));
        EXPECT_TRUE(open.isNull()) << "it went with the pages of the domain left";
        const std::optional<ConversationDraft> kept = messages->draftOf(alice);
        if (domain == kAcmeWest) {
            EXPECT_FALSE(kept) << "the other domain shows none of it: " << kept->text.toStdString();
        } else {
            ASSERT_TRUE(kept) << "back in the domain it was typed in";
            EXPECT_EQ(kept->text.toStdString(), "Typed in Acme");
        }
    }
    open = openConversation(homePage, alice);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->composerText().toStdString(), "Typed in Acme");
    const QList<FileSelectedModel> files = open->controller().attachedFilesStream().value();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().path, quote);
}

// A domain change the service refuses changes nothing: the domain, the
// registration, the conversations held, the draft kept of one conversation
// and the text of the one open are as they were, and the settings page says
// once that the service failed.
TEST_F(SettingsPageService, ARefusedDomainChangeChangesNothing)
{
    SettingsPage* page = signInAndOpenSettings();
    ASSERT_NE(page, nullptr);
    isolateConversations();
    ASSERT_TRUE(registered());
    const QString alice = QStringLiteral("cv-sms-0001");
    const QString other = QStringLiteral("cv-wa-0002");
    QPointer<ConversationPage> open = openConversation(homePage, alice);
    ASSERT_NE(open, nullptr);
    open->setComposerText(QStringLiteral("Kept for Alice"));
    // Another conversation opened: Alice's draft is kept, no screen holds it.
    open = openConversation(homePage, other);
    ASSERT_NE(open, nullptr);
    open->setComposerText(QStringLiteral("Typed to the other one"));
    const auto messages = Injector::instance()->getDependency<MessageRepository>();
    const auto users = Injector::instance()->getDependency<UserRepository>();
    const auto idsHeld = [&] {
        QStringList ids;
        for (const MessageThread& t : messages->getConversationEntriesFromCache()) ids << t.id.value_or(QString());
        return ids;
    };
    const QStringList held = idsHeld();
    ASSERT_FALSE(held.isEmpty());
    ASSERT_TRUE(messages->draftOf(alice));

    refuseNextDomainChange(503);
    openSlot(homePage, HomeTab::settings);
    QPointer<SettingsPage> before = settings();
    ASSERT_NE(before, nullptr);
    SnackBarLog said;
    before->chooseDomain(domainNameOf(kAcmeWest));
    ASSERT_TRUE(waitUntil([&] { return !said.messages().isEmpty(); }, kNetworkMs)) << "the refusal is said";
    EXPECT_EQ(users->getCurrentDomain().value(), kAcme);
    EXPECT_EQ(before, settings()) << "no domain change announced: the pages stay";
    EXPECT_EQ(before->domainCard()->label(),
              SettingsEntryState::domainLabel(domainOf(kAcme), SettingsEntryState::kCardLabelLimit));
    EXPECT_TRUE(registered()) << "the extension registers again";
    EXPECT_EQ(idsHeld().join(QLatin1Char(' ')).toStdString(), held.join(QLatin1Char(' ')).toStdString())
        << "the conversations held are still held";
    ASSERT_TRUE(open) << "the open conversation stays";
    EXPECT_EQ(open->composerText().toStdString(), "Typed to the other one");
    const std::optional<ConversationDraft> kept = messages->draftOf(alice);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text.toStdString(), "Kept for Alice");
    open = openConversation(homePage, alice);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->composerText().toStdString(), "Kept for Alice");
    EXPECT_EQ(said.messages().join(QLatin1Char('|')).toStdString(), s().internalServerError().toStdString())
        << "said once, in words";
}

// Appearance and language from the page: the sheets apply and store them.
TEST_F(SettingsPageService, SwitchesThemeAndLanguage)
{
    SettingsPage* page = signInAndOpenSettings();
    ASSERT_NE(page, nullptr);
    page->entryRow(SettingsPage::Entry::appearance)->click();
    SettingsChoiceSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->findChild<SettingsChoiceSheet*>()) != nullptr; }));
    sheet->choose(1);
    EXPECT_EQ(ThemeController::instance().current(), ThemeMode::dark);
    EXPECT_EQ(prefs->value(QStringLiteral("theme_mode"))->toString(), QStringLiteral("dark"));
    EXPECT_EQ(page->entryRow(SettingsPage::Entry::appearance)->subtitle(), s().themeDark());
    ASSERT_TRUE(waitUntil([&] { return root->findChild<SettingsChoiceSheet*>() == nullptr; }));

    page->entryRow(SettingsPage::Entry::language)->click();
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->findChild<SettingsChoiceSheet*>()) != nullptr; }));
    sheet->choose(1);
    EXPECT_EQ(LanguageController::instance().languageCode(), QStringLiteral("es"));
    EXPECT_EQ(prefs->value(QStringLiteral("app_language"))->toString(), QStringLiteral("es"));
    ASSERT_TRUE(waitUntil([&] {
        SettingsEntryRow* row = page->entryRow(SettingsPage::Entry::language);
        return row && row->title() == QStringLiteral("Idioma") && row->subtitle() == QStringLiteral(u"Español");
    })) << "the page shows Spanish at once";
}

// Sign-out from the page: the sign-in page alone on the stack, and the
// account's secrets gone from the keyring (read back by a new store).
TEST_F(SettingsPageService, SignsOutToTheSignInPageWithTheSecretsGone)
{
    SettingsPage* page = signInAndOpenSettings();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(store->read(SecureStore::kToken).has_value());
    page->entryRow(SettingsPage::Entry::logout)->click();
    ASSERT_NE(waitForPage<LoginPage>(), nullptr);
    EXPECT_EQ(nav()->depth(), 1);
    SecureStore reread(std::make_shared<KeychainSecureStoreBackend>(keyringService));
    for (const QString& key : {SecureStore::kToken, SecureStore::kSipConfig, SecureStore::kSipCachedPassword,
                               SecureStore::kRealTimeConfiguration})
        EXPECT_FALSE(reread.read(key).has_value()) << key.toStdString();
}

} // namespace
