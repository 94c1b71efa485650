#include "res/strings/custom_localizations_delegate.h"
#include "support/wait.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/upgrade_version/upgrade_version_page.h"

#include <QTest>

#include <gtest/gtest.h>

// The required-update sheet stays whatever the user does: Escape, the back
// action, clicks beside it and its own button leave it in place.
TEST(UpgradeVersionPageTest, CannotBeClosed)
{
    AppNavigator nav;
    nav.resize(1200, 800);
    auto* home = new QWidget();
    nav.push(home);
    nav.show();
    auto* page = new UpgradeVersionPage();
    NavigationUtils::push(home, page);
    ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
    EXPECT_EQ(page->headline(), CustomLocalizationsDelegate::stringsBase->upgradeInfo1());
    EXPECT_EQ(page->text(), CustomLocalizationsDelegate::stringsBase->upgradeInfo2());
    EXPECT_EQ(page->updateButton()->shownLabel(), QStringLiteral("Update required"));

    QTest::keyClick(nav.topView(), Qt::Key_Escape);
    EXPECT_FALSE(NavigationUtils::maybePop(page));
    QTest::mouseClick(nav.topView(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(page->updateButton(), Qt::LeftButton);
    spinFor(300);
    EXPECT_EQ(nav.top(), page);
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_TRUE(page->isVisible());
}
