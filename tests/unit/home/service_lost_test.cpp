// The home shell when the service goes away: the banner over the pages
// while it cannot be reached (in room of its own, above the settings
// page's profile card; its text follows the language), and the sign-in page
// after the service ended the session (it says so and keeps the address).
#include "home_registry.h"

#include "res/strings/custom_localizations_delegate.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/home/home_tab.h"
#include "ui/home/service_banner.h"
#include "ui/login/login_field.h"
#include "ui/login/login_notice.h"
#include "ui/login/login_page.h"
#include "ui/settings/settings_header.h"
#include "ui/settings/settings_page.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class ServiceLostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry.roles(true, true, true);
        nav = new AppNavigator();
        nav->resize(1400, 800);
        page = new HomePage();
        nav->push(page);
        nav->show();
    }
    void TearDown() override
    {
        CustomLocalizationsDelegate().load(AppLocale::english());
        AppToast::dismiss();
        delete nav;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // As the application switches: the table, then every view re-texts.
    void switchLanguage(const AppLocale& locale)
    {
        CustomLocalizationsDelegate().load(locale);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(nav, &change);
    }

    QRect inWindow(const QWidget* widget) const { return QRect(widget->mapTo(nav, QPoint(0, 0)), widget->size()); }

    // The sign-in page the home shell goes to when the service ended the
    // session of ann@acme.test (none if it never came).
    LoginPage* signInAfterTheServiceEndedTheSession()
    {
        User user;
        user.email = QStringLiteral("ann@acme.test");
        registry.services.users->user = Result<User>::success(user);
        registry.services.globalStatus->invokeLogoutRequest();
        LoginPage* signIn = nullptr;
        waitUntil([&] { return (signIn = qobject_cast<LoginPage*>(nav->top())) != nullptr; });
        return signIn;
    }

    HomeRegistry registry;
    AppNavigator* nav = nullptr;
    QPointer<HomePage> page;
};

TEST_F(ServiceLostTest, TheBannerStandsAboveThePagesWhileTheServiceCannotBeReached)
{
    page->onPageSelected(kSettings);
    auto* settings = qobject_cast<SettingsPage*>(page->pageAt(kSettings));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(page->serviceBanner()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return settings->header()->height() > 0; }));
    const QRect cardBefore = inWindow(settings->header());

    registry.services.quality->publish(NetworkQuality::critical, false);
    ASSERT_FALSE(page->serviceBanner()->isHidden());
    // Laid out once the page has moved down.
    ASSERT_TRUE(waitUntil([&] { return inWindow(settings->header()).top() != cardBefore.top(); }));
    const QRect banner = inWindow(page->serviceBanner());
    const QRect card = inWindow(settings->header());
    EXPECT_GE(card.top(), banner.bottom()) << "the banner covers the profile card";
    EXPECT_EQ(card.top() - cardBefore.top(), banner.height()) << "the page moves down by the banner";
    EXPECT_EQ(banner.left(), inWindow(page->pagesStack()).left());
    EXPECT_EQ(banner.right(), inWindow(page->pagesStack()).right());
    EXPECT_TRUE(registry.services.toasts.isEmpty()) << "no toast besides";

    const QString english = page->serviceBanner()->text();
    switchLanguage(AppLocale::spanish());
    EXPECT_EQ(page->serviceBanner()->text(), CustomLocalizationsDelegate::stringsBase->serviceUnreachableForCalls());
    EXPECT_NE(page->serviceBanner()->text(), english);

    registry.services.quality->publish(NetworkQuality::good, true);
    EXPECT_TRUE(page->serviceBanner()->isHidden());
}

TEST_F(ServiceLostTest, TheSignInPageAfterARejectedSessionSaysItEndedAndKeepsTheAddress)
{
    LoginPage* signIn = signInAfterTheServiceEndedTheSession();
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->emailField()->lineEdit()->text(), QStringLiteral("ann@acme.test"));
    ASSERT_FALSE(signIn->notice()->isHidden());
    EXPECT_EQ(signIn->notice()->text(), CustomLocalizationsDelegate::stringsBase->sessionEnded());
    const QString english = signIn->notice()->text();
    switchLanguage(AppLocale::spanish());
    EXPECT_EQ(signIn->notice()->text(), CustomLocalizationsDelegate::stringsBase->sessionEnded());
    EXPECT_NE(signIn->notice()->text(), english);

    // A sign-in page of its own (the splash, a sign-out) has no note.
    LoginPage plain;
    EXPECT_TRUE(plain.notice()->isHidden());
    EXPECT_TRUE(plain.emailField()->lineEdit()->text().isEmpty());
}

// The banner over the settings page and the sign-in page after the service
// ended the session, in both themes and languages: each whole inside the
// window, in the language in force. With QUORVIX_SHOTS_DIR set the pictures
// are saved there to be looked at.
TEST_F(ServiceLostTest, PicturesOfTheBannerAndOfTheEndedSession)
{
    const QString dir = qEnvironmentVariable("QUORVIX_SHOTS_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    const auto save = [&](const QString& name, const QString& suffix) {
        // What the fakes' failures said is not what these pictures are of.
        while (SnackBarView* said = SnackBarView::shownIn(nav)) {
            said->dismiss();
            spinFor(400);
        }
        const QImage picture = nav->grab().toImage();
        if (!dir.isEmpty()) picture.save(QDir(dir).filePath(name + QStringLiteral("-") + suffix + ".png"));
    };
    page->onPageSelected(kSettings);
    registry.services.quality->publish(NetworkQuality::critical, false);
    ShotLook::forEachLook([&](const QString& suffix) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(nav, &change);
        spinFor(50);
        ServiceBanner* banner = page->serviceBanner();
        ASSERT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->text(), CustomLocalizationsDelegate::stringsBase->serviceUnreachableForCalls());
        EXPECT_TRUE(nav->rect().contains(inWindow(banner)));
        save(QStringLiteral("service-banner"), suffix);
    });

    LoginPage* signIn = signInAfterTheServiceEndedTheSession();
    ASSERT_NE(signIn, nullptr);
    spinFor(800);  // the page change's transition, for the pictures
    ShotLook::forEachLook([&](const QString& suffix) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(nav, &change);
        spinFor(50);
        ASSERT_TRUE(signIn->notice()->isVisible());
        EXPECT_EQ(signIn->notice()->text(), CustomLocalizationsDelegate::stringsBase->sessionEnded());
        EXPECT_TRUE(nav->rect().contains(inWindow(signIn->notice())));
        save(QStringLiteral("session-ended"), suffix);
    });
}

}  // namespace
