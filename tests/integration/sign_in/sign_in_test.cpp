// Sign-in as a user meets it, against the local test service: the real
// pages, controllers and repositories, driven by typing and clicking. Each
// test is a fresh computer: its own keyring items (a keyring service of its
// own on the test peers' Secret Service) and its own preferences, which
// outlive a restart of the program.
#include "sign_in_fixture.h"

#include "app.h"
#include "data/secure/keychain_secure_store_backend.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "domain/repository/user_repository.h"
#include "platform/core/platform_services.h"
#include "platform/core/settings_preferences.h"
#include "sip/sip_call_manager.h"
#include "res/strings/language_controller.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/theme_controller.h"
#include "support/current_strings.h"
#include "support/fakes/call_manager_fakes.h"
#include "support/test_conditions.h"
#include "support/wait.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/forgot_password/forgot_password.h"
#include "ui/home/home_page.h"
#include "ui/login/login_field.h"
#include "ui/login/login_link.h"
#include "ui/login/login_page.h"
#include "ui/login/login_submit_button.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/splash/splash_page.h"
#include "ui/upgrade_version/upgrade_version_page.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kDemoEmail = QStringLiteral("demo@quorvix.test");
const QString kDemoPassword = QStringLiteral("Demo-Passw0rd");
const QString kSecureEmail = QStringLiteral("secure@quorvix.test");
const QString kSecurePassword = QStringLiteral("Secure-Passw0rd");
const QString kSecureCode = QStringLiteral("424242");
// Answers from the service over the network: generous, only against hangs.
constexpr int kNetworkMs = 20000;

class SignInTest : public SignInFixture {
protected:
    SignInTest() : SignInFixture(QStringLiteral("QuorvixSignInTest-")) {}

    // Waits for the splash to decide; true when it led home.
    bool resumed()
    {
        EXPECT_TRUE(waitUntil([&] { return !qobject_cast<SplashPage*>(nav()->top()); }, kNetworkMs));
        afterSplash = nav()->top() ? nav()->top()->metaObject()->className() : "nothing";
        return qobject_cast<HomePage*>(nav()->top()) != nullptr;
    }

    static void type(LoginField* field, const QString& text)
    {
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), text);
    }

    // What the window's snackbar says once one is shown.
    QString snackbar()
    {
        SnackBarView* view = nullptr;
        waitUntil([&] { return (view = SnackBarView::shownIn(root)) != nullptr; }, kNetworkMs);
        const QString text = view ? view->message() : QString();
        if (view) view->dismiss();
        return text;
    }

    std::optional<bool> boolPreference(const char* key) const
    {
        const auto value = prefs->value(QString::fromLatin1(key));
        return value ? std::optional<bool>(value->toBool()) : std::nullopt;
    }

    // The requests the service received whose address or body holds `marker`.
    QJsonArray requestsWith(const QString& marker)
    {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(serviceRequest(QStringLiteral("/_test/requests?marker=") + marker));
        waitUntil([&] { return reply->isFinished(); }, kNetworkMs);
        const QJsonArray requests = QJsonDocument::fromJson(reply->readAll()).array();
        reply->deleteLater();
        return requests;
    }

    // The page the splash led to the last time resumed() waited for it.
    std::string afterSplash;
};

} // namespace

// A first sign-in without second factor: home, the first-run calling mode
// (VoIP on, cellular off); the next start resumes the session.
TEST_F(SignInTest, WithoutSecondFactorTheUserGoesHomeAndARestartResumes)
{
    start();
    LoginPage* page = waitForPage<LoginPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(boolPreference("new_installation"), std::nullopt);
    EXPECT_EQ(page->signInButton()->state(), LoginSubmitButton::State::disabled);
    type(page->emailField(), kDemoEmail);
    type(page->passwordField(), kDemoPassword);
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    EXPECT_EQ(page->signInButton()->state(), LoginSubmitButton::State::busy);
    ASSERT_NE(waitForPage<HomePage>(), nullptr);
    EXPECT_EQ(boolPreference("sip_call"), true);
    EXPECT_EQ(boolPreference("disa_call"), false);
    EXPECT_EQ(boolPreference("new_installation"), false);
    // The extension registers at once: calls can be placed and taken without
    // any further step.
    const auto calls = Injector::instance()->getDependency<SipCallManager>();
    bool registered = false;
    EXPECT_TRUE(waitUntil(
        [&] {
            calls->isRegistered([&](bool answer) { registered = answer; });
            return registered;
        },
        kNetworkMs))
        << "the signed-in extension is not registered";

    restart();
    EXPECT_TRUE(resumed()) << "the stored session is renewed and resumed; the splash led to " << afterSplash;
}

// A wrong password: the service's rejection in the user's words, the form
// kept; then the right one goes through.
TEST_F(SignInTest, AWrongPasswordIsRejectedAndTheFormStays)
{
    start();
    LoginPage* page = waitForPage<LoginPage>();
    ASSERT_NE(page, nullptr);
    type(page->emailField(), kDemoEmail);
    type(page->passwordField(), QStringLiteral("not-the-password"));
    QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(snackbar(), s().notValidCredentials());
    EXPECT_EQ(nav()->top(), page);
    EXPECT_EQ(page->emailField()->lineEdit()->text(), kDemoEmail);
    EXPECT_EQ(page->signInButton()->state(), LoginSubmitButton::State::enabled);
    EXPECT_EQ(boolPreference("new_installation"), std::nullopt) << "a refused sign-in writes nothing";

    type(page->passwordField(), kDemoPassword);
    QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
    EXPECT_NE(waitForPage<HomePage>(), nullptr);
}

// The second factor: a start that stopped at the code form signs in again; a
// wrong code is rejected and kept; the right code with "trusted device" goes
// home and the session resumes; after signing out, this computer needs no
// code any more.
TEST_F(SignInTest, SecondFactorWithAWrongCodeATrustedDeviceAndRestarts)
{
    start();
    LoginPage* page = waitForPage<LoginPage>();
    ASSERT_NE(page, nullptr);
    type(page->emailField(), kSecureEmail);
    type(page->passwordField(), kSecurePassword);
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->showsSecondFactor(); }, kNetworkMs));
    EXPECT_EQ(boolPreference("new_installation"), std::nullopt) << "nothing written before the code passed";

    // Quit at the code form: the next start asks to sign in again.
    restart();
    EXPECT_FALSE(resumed());
    page = waitForPage<LoginPage>();
    ASSERT_NE(page, nullptr);
    type(page->emailField(), kSecureEmail);
    type(page->passwordField(), kSecurePassword);
    QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->showsSecondFactor(); }, kNetworkMs));

    type(page->codeField(), QStringLiteral("000000"));
    QTest::mouseClick(page->sendCodeButton(), Qt::LeftButton);
    EXPECT_EQ(snackbar(), s().notValidTwoFactorCode());
    EXPECT_TRUE(page->showsSecondFactor());
    EXPECT_EQ(page->codeField()->lineEdit()->text(), QStringLiteral("000000"));

    type(page->codeField(), kSecureCode);
    QTest::mouseClick(page->trustedDeviceRow(), Qt::LeftButton);
    EXPECT_TRUE(page->trustedDeviceBox()->isChecked());
    QTest::mouseClick(page->sendCodeButton(), Qt::LeftButton);
    ASSERT_NE(waitForPage<HomePage>(), nullptr);
    EXPECT_EQ(boolPreference("sip_call"), true);
    EXPECT_EQ(boolPreference("disa_call"), false);
    EXPECT_EQ(boolPreference("new_installation"), false);

    restart();
    EXPECT_TRUE(resumed());

    // Signed out (the settings page will offer it), this trusted computer
    // goes home on the password alone.
    std::optional<bool> signedOut;
    Injector::instance()->getDependency<UserRepository>()->logOut(
        [&](Result<bool> r) { signedOut = r.isSuccess(); });
    ASSERT_TRUE(waitUntil([&] { return signedOut.has_value(); }, kNetworkMs));
    restart();
    EXPECT_FALSE(resumed());
    page = waitForPage<LoginPage>();
    ASSERT_NE(page, nullptr);
    type(page->emailField(), kSecureEmail);
    type(page->passwordField(), kSecurePassword);
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    const QPointer<LoginPage> signIn = page;
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<HomePage*>(nav()->top()) || (signIn && signIn->showsSecondFactor()); },
                          kNetworkMs));
    EXPECT_NE(qobject_cast<HomePage*>(nav()->top()), nullptr) << "no code asked on a trusted computer";
}

// "Forgot password?": a sheet over the sign-in page; an invalid address is
// refused on the spot, a valid one reaches the service, a toast confirms and
// the sheet closes.
TEST_F(SignInTest, PasswordResetRequest)
{
    start();
    LoginPage* page = waitForPage<LoginPage>();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->forgotPasswordLink(), Qt::LeftButton);
    auto* sheet = qobject_cast<ForgotPassword*>(nav()->top());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(nav()->topKind(), AppNavigator::RouteKind::Sheet);

    QTest::keyClicks(sheet->emailField()->lineEdit(), QStringLiteral("ana@"));
    QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->emailField()->errorText(), s().notValidEmail());

    const QString marker = QUuid::createUuid().toString(QUuid::Id128);
    const QString email = QStringLiteral("reset-") + marker + QStringLiteral("@quorvix.test");
    sheet->emailField()->lineEdit()->clear();
    QTest::keyClicks(sheet->emailField()->lineEdit(), email);
    QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav()->top() == page; }, kNetworkMs)) << "the sheet closes";
    ASSERT_NE(AppToast::current(), nullptr);
    EXPECT_EQ(AppToast::current()->message(), s().forgotPasswordNotification());
    const QJsonArray requests = requestsWith(marker);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.first().toObject().value(QStringLiteral("raw_path")).toString().contains(
        QStringLiteral("/reset-password/request/")))
        << QJsonDocument(requests).toJson().toStdString();
}

// Screenshots of the sign-in page in English and Spanish, light and dark
// (the layout keeps its light look), the code form, the reset sheet and the
// required-update sheet, in <build>/screenshots/ for a person to look at.
TEST_F(SignInTest, Screenshots)
{
    const QString build = qEnvironmentVariable("QUORVIX_BUILD_DIR");
    QUORVIX_NEEDS(!build.isEmpty(), "run through scripts/test");
    const QDir dir(build + QStringLiteral("/screenshots"));
    QDir().mkpath(dir.path());
    start();
    LoginPage* page = waitForPage<LoginPage>();
    ASSERT_NE(page, nullptr);
    const auto shoot = [&](const QString& name) {
        waitUntil([] { return !AnimatedAppTheme::instance().isAnimating(); });
        spinFor(400);  // page transition and the wave's next frame
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(root->grab().save(path)) << path.toStdString();
        std::printf("screenshot %s\n", qPrintable(path));
    };
    for (const char* theme : {"light", "dark"}) {
        ThemeController::instance().setMode(QLatin1String(theme) == QLatin1String("dark") ? ThemeMode::dark
                                                                                          : ThemeMode::light);
        for (const char* language : {"en", "es"}) {
            LanguageController::instance().setLanguage(QString::fromLatin1(language));
            shoot(QStringLiteral("sign-in-%1-%2").arg(QLatin1String(language), QLatin1String(theme)));
        }
    }
    ThemeController::instance().setMode(ThemeMode::light);
    LanguageController::instance().setLanguage(QStringLiteral("en"));

    type(page->emailField(), QStringLiteral("ana@"));
    type(page->passwordField(), QStringLiteral("secret"));
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    shoot(QStringLiteral("sign-in-invalid-email"));

    type(page->emailField(), kSecureEmail);
    type(page->passwordField(), kSecurePassword);
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->showsSecondFactor(); }, kNetworkMs));
    type(page->codeField(), QStringLiteral("4242"));
    shoot(QStringLiteral("sign-in-second-factor"));

    restart();
    page = waitForPage<LoginPage>();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->forgotPasswordLink(), Qt::LeftButton);
    shoot(QStringLiteral("password-reset"));
    NavigationUtils::pop(nav()->top());
    NavigationUtils::push(page, new UpgradeVersionPage());
    shoot(QStringLiteral("required-update"));
}
