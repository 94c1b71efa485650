#include "sign_in_registry.h"

#include "domain/exceptions/unfinished_sign_out.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/sign_out_notice.h"
#include "ui/login/login_field.h"
#include "ui/login/login_page.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What the sign-in page says after a sign-out that left part of the account
// and could not note it for the next start, and when a sign-in waits for
// what was left to go, in both themes and languages: the whole text, in the
// language shown. With QUORVIX_SHOTS_DIR set the pictures are saved there to
// be looked at.
TEST(SignOutNoticePictures, WhatWasLeftIsSaidInBothThemesAndLanguages)
{
    const QString dir = qEnvironmentVariable("QUORVIX_SHOTS_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    const Result<bool> unnoted =
        Result<bool>::error(AppError::of(UnfinishedSignOut({UnfinishedSignOut::Leftover::accountFiles}, false)));
    ShotLook::forEachLook([&](const QString& suffix) {
        const StringsBase& text = *CustomLocalizationsDelegate::stringsBase;
        SignInRegistry registry;
        AppNavigator nav;
        nav.resize(1200, 800);
        QWidget* home = new QWidget();
        nav.push(home);
        nav.show();
        const auto shoot = [&](const QString& name, const QString& said) {
            spinFor(400);
            SnackBarView* shown = SnackBarView::shownIn(&nav);
            ASSERT_NE(shown, nullptr) << name.toStdString();
            EXPECT_EQ(shown->message(), said);
            const QImage picture = nav.grab().toImage();
            EXPECT_GT(shotColourCount(picture), 3) << name.toStdString();
            if (!dir.isEmpty()) picture.save(QDir(dir).filePath(name + QStringLiteral("-") + suffix + ".png"));
            shown->dismiss();
        };

        SignOutNotice::showSignIn(home, SignOutNotice::leftBehind(unnoted));
        auto* page = qobject_cast<LoginPage*>(nav.top());
        ASSERT_NE(page, nullptr);
        shoot(QStringLiteral("sign-out-left-unnoted"),
              text.signOutUnfinishedUnnoted() + QStringLiteral(" ") + text.leftoverAccountFiles() + QStringLiteral("."));

        QTest::keyClicks(page->emailField()->lineEdit(), QStringLiteral("sam@acme.test"));
        QTest::keyClicks(page->passwordField()->lineEdit(), QStringLiteral("secret"));
        QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(registry.users->pendingLogin.has_value());
        (*registry.users->pendingLogin)(Result<LoginModel>::error(text.signInLeftoversRemain()));
        shoot(QStringLiteral("sign-in-leftovers-remain"), text.signInLeftoversRemain());
    });
}

}  // namespace
