// The security page over its controller and a user repository whose
// answers the test gives: the status table, the password sheet, a refused
// password and a refused trust request.
#include "report_security_fakes.h"

#include "support/current_strings.h"
#include "support/wait.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/security/security_config_page.h"
#include "ui/settings/security/security_password_sheet.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class SecurityPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1000, 760);
        caller = new QWidget();
        nav.push(caller);
        nav.show();
    }
    void TearDown() override
    {
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }

    SecurityConfigPage* open(bool twoFactor, bool trusted)
    {
        registry.users->twoFactor = twoFactor;
        registry.users->trusted = trusted;
        auto* page = new SecurityConfigPage();
        NavigationUtils::push(caller, page);
        EXPECT_TRUE(waitUntil([&] { return nav.top() == page && page->isVisible(); }));
        return page;
    }
    SecurityPasswordSheet* sheetOf(SecurityConfigPage* page)
    {
        QTest::mouseClick(page->trustButton(), Qt::LeftButton);
        SecurityPasswordSheet* sheet = nullptr;
        waitUntil([&] {
            QWidget* top = nav.top();
            sheet = top ? top->findChild<SecurityPasswordSheet*>() : nullptr;
            return sheet != nullptr;
        });
        return sheet;
    }
    QString snackbar() const
    {
        SnackBarView* view = SnackBarView::shownIn(&nav);
        return view ? view->message() : QString();
    }

    ReportSecurityRegistry registry;
    AppNavigator nav;
    QWidget* caller = nullptr;
};

}  // namespace

// Two-factor sign-in × this computer trusted: the mark, the text, and the
// trusted text or the button (never both, neither without two-factor).
TEST_F(SecurityPageTest, StatusTable)
{
    struct Case {
        bool twoFactor;
        bool trusted;
        bool trustedText;
        bool button;
    };
    const std::vector<Case> cases{
        {false, false, false, false},
        {false, true, false, false},
        {true, false, false, true},
        {true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "two-factor " << c.twoFactor << ", trusted " << c.trusted);
        SecurityConfigPage* page = open(c.twoFactor, c.trusted);
        EXPECT_TRUE(page->twoFactorSection()->isVisibleTo(page));
        EXPECT_EQ(page->twoFactorMarkedOn(), c.twoFactor);
        EXPECT_EQ(page->statusText(), c.twoFactor ? s().auth2FAisActive() : s().auth2FAisNoActive());
        EXPECT_EQ(page->trustedText()->isVisibleTo(page), c.trustedText);
        EXPECT_EQ(page->trustButton()->isVisibleTo(page), c.button);
        EXPECT_FALSE(page->loadingLayer()->isVisibleTo(page));
        NavigationUtils::pop(page);
        ASSERT_TRUE(waitUntil([&] { return nav.top() == caller; }));
    }
}

// Without a readable account the section stays empty and nothing is said.
TEST_F(SecurityPageTest, AnUnreadableAccountShowsNoSection)
{
    registry.users->unreadable = true;
    SecurityConfigPage* page = open(true, false);
    EXPECT_FALSE(page->twoFactorSection()->isVisibleTo(page));
    EXPECT_TRUE(snackbar().isEmpty());
}

// An empty password keeps the sheet open and asks nothing; Cancel closes it.
TEST_F(SecurityPageTest, AnEmptyPasswordIsNotSent)
{
    SecurityConfigPage* page = open(true, false);
    SecurityPasswordSheet* sheet = sheetOf(page);
    ASSERT_NE(sheet, nullptr);
    sheet->pressOk();
    EXPECT_EQ(sheet->passwordField()->errorText(), s().requiredField());
    EXPECT_TRUE(registry.users->passwordChecks.empty());
    EXPECT_FALSE(sheet->checking());
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav.top() == page; }));
    EXPECT_TRUE(registry.users->passwordChecks.empty());
}

// A refused password: the sheet closes, the page says so, the device is not
// registered and the button stays.
TEST_F(SecurityPageTest, ARefusedPasswordLeavesTheComputerUntrusted)
{
    SecurityConfigPage* page = open(true, false);
    SecurityPasswordSheet* sheet = sheetOf(page);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->passwordField()->lineEdit(), QStringLiteral("wrong-one"));
    QTest::keyClick(sheet->passwordField()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(registry.users->passwordChecks.size(), 1u);
    EXPECT_EQ(registry.users->passwordChecks.front().first, QStringLiteral("wrong-one"));
    EXPECT_TRUE(sheet->checking());
    // No second check while one runs.
    sheet->pressOk();
    EXPECT_EQ(registry.users->passwordChecks.size(), 1u);

    registry.users->answerPassword(false);
    ASSERT_TRUE(waitUntil([&] { return nav.top() == page && !snackbar().isEmpty(); }));
    EXPECT_EQ(snackbar(), s().errorValidatingPassword());
    EXPECT_TRUE(registry.users->trustRequests.empty());
    EXPECT_FALSE(registry.users->calls.contains(QStringLiteral("addTwoFactorTrustedDevice")));
    EXPECT_TRUE(page->trustButton()->isVisibleTo(page));
    EXPECT_FALSE(page->trustedText()->isVisibleTo(page));
}

// The accepted password, then the registration: the loading layer while it
// runs, then the trusted text in place of the button.
TEST_F(SecurityPageTest, TheRightPasswordTrustsThisComputer)
{
    SecurityConfigPage* page = open(true, false);
    SecurityPasswordSheet* sheet = sheetOf(page);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->passwordField()->lineEdit(), QStringLiteral("Secure-Passw0rd"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_TRUE(registry.users->trustRequests.empty()) << "nothing is trusted before the password is accepted";
    registry.users->answerPassword(true);
    ASSERT_TRUE(waitUntil([&] { return nav.top() == page && !registry.users->trustRequests.empty(); }));
    ASSERT_EQ(registry.users->trustRequests.size(), 1u);
    EXPECT_TRUE(page->loadingLayer()->isVisibleTo(page));
    registry.users->answerTrust(Result<bool>::success(true));
    EXPECT_FALSE(page->loadingLayer()->isVisibleTo(page));
    EXPECT_TRUE(page->trustedText()->isVisibleTo(page));
    EXPECT_FALSE(page->trustButton()->isVisibleTo(page));
    EXPECT_TRUE(snackbar().isEmpty());
}

// The registration refused by the service: its message, and the button stays.
TEST_F(SecurityPageTest, ARefusedTrustRequestKeepsTheButton)
{
    SecurityConfigPage* page = open(true, false);
    SecurityPasswordSheet* sheet = sheetOf(page);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->passwordField()->lineEdit(), QStringLiteral("Secure-Passw0rd"));
    sheet->pressOk();
    registry.users->answerPassword(true);
    ASSERT_TRUE(waitUntil([&] { return !registry.users->trustRequests.empty(); }));
    ASSERT_EQ(registry.users->trustRequests.size(), 1u);
    registry.users->answerTrust(Result<bool>::error(AppError(s().notNetworkConnect())));
    EXPECT_EQ(snackbar(), s().notNetworkConnect());
    EXPECT_FALSE(registry.users->trusted);
    EXPECT_TRUE(page->trustButton()->isVisibleTo(page));
    EXPECT_FALSE(page->trustedText()->isVisibleTo(page));
    EXPECT_FALSE(page->loadingLayer()->isVisibleTo(page));
}

// The action's text form, and the close button of the title bar.
TEST_F(SecurityPageTest, CloseButtonAndActionName)
{
    EXPECT_EQ(securityActionName(SecurityAction::TRUST_DEVICE), QStringLiteral("SecurityAction.TRUST_DEVICE"));
    SecurityConfigPage* page = open(false, false);
    QTest::mouseClick(page->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return nav.top() == caller; }));
}
