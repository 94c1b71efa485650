// The home page: the first page by role, pages built on first visit and
// rebuilt after a domain change, locks, badges, the softphone column and its
// shortcut, the narrow layout, the update check and the forced sign-out.
#include "home_registry.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/wait.h"
#include "domain/exceptions/unfinished_sign_out.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/home/desktop_side_nav.h"
#include "ui/home/desktop_sidebar_profile.h"
#include "ui/home/home_bottom_bar.h"
#include "ui/home/home_nav_badge.h"
#include "ui/home/home_tab.h"
#include "ui/home/side_nav_item.h"
#include "ui/login/login_page.h"
#include "ui/upgrade_version/upgrade_version_page.h"
#include "ui/call/softphone/softphone_panel.h"

#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HomePageTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        AppToast::dismiss();
        delete nav;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the home page as the only page of a navigator of `width`.
    HomePage* open(int width = 1400)
    {
        nav = new AppNavigator();
        nav->resize(width, 800);
        page = new HomePage();
        nav->push(page);
        nav->show();
        return page;
    }

    QList<int> builtSlots() const
    {
        QList<int> built;
        for (int i = 0; i < HomeTabs::kCount; ++i)
            if (page->pageAt(i)) built << i;
        return built;
    }

    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    HomeRegistry registry;
    AppNavigator* nav = nullptr;
    QPointer<HomePage> page;
};

} // namespace

// The first page follows the roles; only it is built; the entries of the
// missing roles are locked.
TEST_F(HomePageTest, TheFirstPageFollowsTheRoles)
{
    struct Case {
        const char* name;
        bool call, texting, fax;
        int first;
    };
    const Case cases[] = {
        {"everything", true, true, true, kCalls},
        {"call and fax", true, false, true, kCalls},
        {"texting only", false, true, false, kMessages},
        {"fax only", false, false, true, kFax},
        {"none of the three", false, false, false, kSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.roles(c.call, c.texting, c.fax);
        open();
        EXPECT_TRUE(page->isWired());
        EXPECT_EQ(page->currentIndex(), c.first);
        EXPECT_EQ(builtSlots(), QList<int>{c.first});
        EXPECT_EQ(page->pageKeyAt(c.first), HomeTabs::pageKey(c.first, 0));
        EXPECT_EQ(page->pagesStack()->currentIndex(), c.first);
        EXPECT_EQ(page->sideNav()->item(kCalls)->isLocked(), !c.call);
        EXPECT_EQ(page->sideNav()->item(kMessages)->isLocked(), !c.texting);
        EXPECT_EQ(page->sideNav()->item(kFax)->isLocked(), !c.fax);
        EXPECT_FALSE(page->sideNav()->item(kSettings)->isLocked());
        EXPECT_FALSE(page->sideNav()->item(kContacts)->isLocked());
        EXPECT_TRUE(page->sideNav()->item(c.first)->isSelected());
        delete nav;
        nav = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A locked entry shows the no-access toast and the page stays; another
// entry builds its page once and keeps it while hidden.
TEST_F(HomePageTest, PagesAreBuiltOnFirstVisitAndLockedOnesRefuse)
{
    registry.roles(false, true, false);
    open();
    QWidget* conversations = page->pageAt(kMessages);
    click(page->sideNav()->item(kCalls));
    ASSERT_NE(AppToast::current(), nullptr);
    EXPECT_EQ(AppToast::current()->message(), s().noAccessNotification());
    EXPECT_EQ(page->currentIndex(), kMessages);
    EXPECT_EQ(builtSlots(), QList<int>{kMessages});

    click(page->sideNav()->item(kContacts));
    EXPECT_EQ(page->currentIndex(), kContacts);
    click(page->sideNav()->item(kSettings));
    click(page->sideNav()->item(kMessages));
    EXPECT_EQ(builtSlots(), QList<int>({kMessages, kSettings, kContacts}));
    EXPECT_EQ(page->pageAt(kMessages), conversations) << "a visited page keeps its state";
    EXPECT_EQ(page->visitedPages(), QSet<int>({kMessages, kSettings, kContacts}));
}

// A domain change while Fax shows, after Calls and Conversations were
// visited: Fax starts afresh under tab_2_1; the others are rebuilt on their
// next visit.
TEST_F(HomePageTest, ADomainChangeRebuildsThePages)
{
    registry.roles(true, true, true);
    open();
    page->onPageSelected(kMessages);
    page->onPageSelected(kFax);
    QPointer<QWidget> oldFax = page->pageAt(kFax);
    QPointer<QWidget> oldCalls = page->pageAt(kCalls);
    registry.services.globalStatus->notifyDomainChanged();
    EXPECT_EQ(page->pageGeneration(), 1);
    EXPECT_EQ(page->visitedPages(), QSet<int>{kFax});
    EXPECT_EQ(page->pageKeyAt(kFax), QStringLiteral("tab_2_1"));
    EXPECT_NE(page->pageAt(kFax), nullptr);
    EXPECT_NE(page->pageAt(kFax), oldFax.data());
    EXPECT_EQ(builtSlots(), QList<int>{kFax});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldFax.isNull());
    EXPECT_TRUE(oldCalls.isNull());
    page->onPageSelected(kCalls);
    EXPECT_EQ(page->pageKeyAt(kCalls), QStringLiteral("tab_0_1"));
}

// Selecting a page refreshes the settings badge, and the unread count unless
// the page is Conversations (which counts itself).
TEST_F(HomePageTest, SelectingAPageRefreshesTheBadges)
{
    registry.roles(true, true, false);
    open();
    const int reads = registry.services.messages->countReads;
    registry.services.billing->balance = 10;
    registry.services.messages->unread = 3;
    page->onPageSelected(kSettings);
    // The count is read on the event loop.
    EXPECT_TRUE(waitUntil([&] { return registry.services.messages->countReads == reads + 1; }));
    EXPECT_EQ(page->sideNav()->item(kSettings)->badgeCount(), 1);
    EXPECT_EQ(page->sideNav()->item(kMessages)->badgeCount(), 3);
    page->onPageSelected(kMessages);
    // A read would be asked on the event loop: every step the selection
    // left there has run.
    settle();
    EXPECT_EQ(registry.services.messages->countReads, reads + 1);
    registry.services.globalStatus->setUnreadMessageCount(150);
    EXPECT_EQ(page->sideNav()->item(kMessages)->badgeCount(), 150);
}

// With the call role the panel opens for calls being placed and answered,
// without saving; Ctrl+Shift+T and the Phone entry toggle and save.
TEST_F(HomePageTest, TheSoftphoneOpensForCallsAndTogglesWithTheShortcut)
{
    registry.roles(true, false, false);
    open();
    ASSERT_TRUE(registry.callManager->viewAction);
    EXPECT_EQ(page->softphonePanel(), nullptr);
    registry.callManager->viewAction(CallViewState::IN_PROGRESS_OUT);
    EXPECT_FALSE(DesktopSoftphone::instance().isOpen());
    registry.callManager->viewAction(CallViewState::GO_TO);
    EXPECT_TRUE(DesktopSoftphone::instance().isOpen());
    ASSERT_NE(page->softphonePanel(), nullptr);
    EXPECT_TRUE(page->softphonePanel()->isVisible());
    EXPECT_FALSE(registry.preferences->values.contains(DesktopSoftphone::kOpenKey)) << "opened for a call: not saved";
    EXPECT_TRUE(page->sideNav()->phoneItem()->isSelected());

    // The shortcut works in the active window.
    nav->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav));
    page->setFocus();
    QTest::keyClick(page, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(DesktopSoftphone::instance().isOpen());
    EXPECT_FALSE(page->softphonePanel()->isVisible());
    EXPECT_EQ(registry.preferences->values.value(DesktopSoftphone::kOpenKey), QVariant(false));

    click(page->sideNav()->phoneItem());
    EXPECT_TRUE(DesktopSoftphone::instance().isOpen());
    EXPECT_EQ(registry.preferences->values.value(DesktopSoftphone::kOpenKey), QVariant(true));
}

// A call in progress with the panel closed marks the Phone entry; opening
// the panel removes the mark.
TEST_F(HomePageTest, ThePhoneEntryShowsTheInCallDotWhileThePanelIsClosed)
{
    registry.roles(true, false, false);
    open();
    DesktopSoftphone::instance().inCall().add(true);
    EXPECT_TRUE(page->sideNav()->phoneItem()->hasCallDot());
    DesktopSoftphone::instance().open().add(true);
    EXPECT_FALSE(page->sideNav()->phoneItem()->hasCallDot());
}

// The side navigation is compact exactly while the panel is open in a window
// narrower than 1180; compact entries have tooltips with their labels.
TEST_F(HomePageTest, TheNavigationIsCompactWhenThePanelLeavesTooLittleRoom)
{
    registry.roles(true, true, true);
    struct Case {
        int width;
        bool open;
        bool compact;
    };
    const Case cases[] = {{1100, true, true}, {1179, true, true}, {1180, true, false}, {1100, false, false}, {960, true, true}};
    open(1400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        nav->resize(c.width, 800);
        DesktopSoftphone::instance().open().add(c.open);
        EXPECT_EQ(page->sideNav()->isCompact(), c.compact);
        EXPECT_EQ(page->sideNav()->width(), c.compact ? DesktopSideNav::kCompactWidth : DesktopSideNav::kWidth);
        EXPECT_EQ(page->sideNav()->profile()->isCompact(), c.compact);
        EXPECT_EQ(page->sideNav()->item(kFax)->tooltipText(), c.compact ? s().fax() : QString());
    }
    nav->resize(960, 800);
    DesktopSoftphone::instance().open().add(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->pagesStack()->width(), 960 - 64 - 2 - 320);
    EXPECT_EQ(page->sideNav()->phoneItem()->tooltipText(), s().softphoneTitle() + "\n" + s().softphoneShortcutHint());
}

// Below 640 pixels the pages stand over the bottom bar (the same page
// stack), without side navigation; the bar has every entry of the side
// navigation.
TEST_F(HomePageTest, TheNarrowLayoutUsesTheBottomBar)
{
    registry.roles(true, true, false);
    open();
    QStackedWidget* stack = page->pagesStack();
    nav->resize(600, 800);
    EXPECT_TRUE(page->isNarrowLayout());
    EXPECT_TRUE(page->bottomBar()->isVisible());
    EXPECT_FALSE(page->sideNav()->isVisible());
    EXPECT_EQ(page->pagesStack(), stack);
    HomeBottomBar* bar = page->bottomBar();
    EXPECT_FALSE(bar->isSlotEnabled(kFax));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->entryRect(HomeBottomBar::positionOf(kSettings)).center());
    EXPECT_EQ(page->currentIndex(), kSettings);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->entryRect(HomeBottomBar::positionOf(kFax)).center());
    EXPECT_EQ(page->currentIndex(), kSettings) << "Fax is locked";
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->entryRect(HomeBottomBar::positionOf(kContacts)).center());
    EXPECT_EQ(page->currentIndex(), kContacts);
    nav->resize(1200, 800);
    EXPECT_FALSE(page->bottomBar()->isVisible());
    EXPECT_TRUE(page->sideNav()->isVisible());
}

// At every window size each page and the softphone can be reached, and the
// open softphone stands beside the pages only while they keep room for
// their rows; else it stands in their place until a page is chosen.
TEST_F(HomePageTest, EveryPageAndTheSoftphoneStayReachableAtSmallSizes)
{
    registry.roles(true, true, true);
    struct Case {
        QSize size;
        bool open;
        bool narrow;
        bool inFront;
    };
    const Case cases[] = {
        {{600, 450}, false, true, false},  {{600, 450}, true, true, true},     {{800, 600}, false, false, false},
        {{800, 600}, true, false, true},   {{960, 680}, true, false, false},   {{1280, 800}, true, false, false},
        {{700, 450}, true, false, true},   {{700, 450}, false, false, false}, {{420, 400}, true, true, true},
    };
    open();
    const auto inside = [&](QWidget* widget) {
        return widget->isVisible() && nav->rect().contains(QRect(widget->mapTo(nav, QPoint(0, 0)), widget->size()));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(c.size.width()).arg(c.size.height()).arg(c.open ? "open" : "closed").toStdString());
        nav->resize(c.size);
        DesktopSoftphone::instance().open().add(c.open);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->isNarrowLayout(), c.narrow);
        EXPECT_EQ(page->isSoftphoneInFront(), c.inFront);
        // Every page entry and the Phone entry, inside the window.
        if (c.narrow) {
            HomeBottomBar* bar = page->bottomBar();
            ASSERT_TRUE(inside(bar));
            for (int slot : {kCalls, kMessages, kFax, kSettings, kContacts, HomeBottomBar::kPhone}) {
                const int position = HomeBottomBar::positionOf(slot);
                ASSERT_GE(position, 0) << slot;
                EXPECT_GE(bar->entryRect(position).width(), 64) << slot;
                // Labels are whole from 600 pixels on (below, an entry is too narrow).
                if (c.size.width() >= 600) {
                    EXPECT_FALSE(bar->shownLabel(position).contains(QChar(0x2026))) << "label cut: " << slot;
                }
            }
            EXPECT_EQ(bar->isSoftphoneInFront(), c.inFront);
        } else {
            ASSERT_TRUE(inside(page->sideNav()));
            for (int slot : {kCalls, kMessages, kFax, kSettings, kContacts})
                EXPECT_TRUE(inside(page->sideNav()->item(slot))) << slot;
            EXPECT_TRUE(inside(page->sideNav()->phoneItem()));
        }
        // The softphone, whole, when open.
        if (c.open) {
            ASSERT_NE(page->softphonePanel(), nullptr);
            EXPECT_TRUE(inside(page->softphonePanel()));
        } else if (page->softphonePanel()) {
            EXPECT_FALSE(page->softphonePanel()->isVisible());
        }
        // The pages: hidden behind the softphone, or wide enough for rows.
        EXPECT_EQ(page->pagesStack()->isVisible(), !c.inFront);
        if (!c.inFront) {
            EXPECT_TRUE(inside(page->pagesStack()));
            EXPECT_GE(page->pagesStack()->width(), std::min(HomePage::kMinPagesWidth, c.size.width()));
        }
    }
}

// At 600 pixels the bottom bar's labels are whole in both languages (a
// long one takes a smaller size before it is cut).
TEST_F(HomePageTest, TheBottomBarLabelsAreWholeAt600InBothLanguages)
{
    registry.roles(true, true, true);
    open(600);
    nav->resize(600, 450);
    for (const AppLocale& locale : {AppLocale::spanish(), AppLocale::english()}) {
        CustomLocalizationsDelegate().load(locale);
        for (int position = 0; position < static_cast<int>(HomeBottomBar::kEntries.size()); ++position) {
            EXPECT_FALSE(page->bottomBar()->shownLabel(position).contains(QChar(0x2026)))
                << locale.languageCode.toStdString() << " " << page->bottomBar()->shownLabel(position).toStdString();
        }
    }
}

// With the softphone in the pages' place, the Phone entry is marked and no
// page is; choosing a page brings it back and closes the softphone, whose
// call then marks the Phone entry.
TEST_F(HomePageTest, APageChosenWhileTheSoftphoneStandsInItsPlaceComesToTheFront)
{
    registry.roles(true, true, true);
    open();
    for (const QSize size : {QSize(600, 450), QSize(800, 600)}) {
        SCOPED_TRACE(size.width());
        nav->resize(size);
        DesktopSoftphone::instance().inCall().add(true);
        const bool narrow = size.width() < HomePage::kNarrowWidth;
        HomeBottomBar* bar = page->bottomBar();
        if (narrow) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->entryRect(HomeBottomBar::positionOf(HomeBottomBar::kPhone)).center());
        else click(page->sideNav()->phoneItem());
        EXPECT_TRUE(DesktopSoftphone::instance().isOpen());
        EXPECT_TRUE(page->isSoftphoneInFront());
        EXPECT_EQ(bar->currentIndex(), -1);
        EXPECT_FALSE(page->sideNav()->item(kCalls)->isSelected());
        EXPECT_TRUE(narrow ? bar->isSoftphoneInFront() : page->sideNav()->phoneItem()->isSelected());

        if (narrow) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->entryRect(HomeBottomBar::positionOf(kContacts)).center());
        else click(page->sideNav()->item(kContacts));
        EXPECT_EQ(page->currentIndex(), kContacts);
        EXPECT_FALSE(DesktopSoftphone::instance().isOpen());
        EXPECT_TRUE(page->pagesStack()->isVisible());
        EXPECT_TRUE(narrow ? bar->hasCallDot() : page->sideNav()->phoneItem()->hasCallDot());
    }
}

// Two seconds after the page opens the update check runs; a required update
// opens the page that cannot be closed.
TEST_F(HomePageTest, ARequiredUpdateOpensTheUpdatePageAfterTwoSeconds)
{
    registry.roles(true, false, false);
    registry.services.configs->updateAnswer = Result<bool>::success(true);
    open();
    registry.clock->advance(1999);
    EXPECT_TRUE(registry.services.configs->versionsAsked.isEmpty());
    registry.clock->advance(1);
    EXPECT_EQ(registry.services.configs->versionsAsked.size(), 1);
    EXPECT_NE(qobject_cast<UpgradeVersionPage*>(nav->top()), nullptr);
}

// A rejected token signs out (keeping the push token) and leaves the
// sign-in page alone; a request raised before the page listened is not
// acted upon.
TEST_F(HomePageTest, ARejectedTokenLeadsToTheSignInPageAlone)
{
    registry.roles(true, true, true);
    registry.services.globalStatus->invokeLogoutRequest();
    open();
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->top(), page.data());
    EXPECT_TRUE(registry.services.users->calls.isEmpty());

    registry.services.globalStatus->invokeLogoutRequest();
    registry.services.globalStatus->invokeLogoutRequest();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginPage*>(nav->top()) != nullptr; }));
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(registry.services.users->calls, QStringList{QStringLiteral("logOut:forced")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

// A forced sign-out that left part of the account behind still ends on the
// sign-in page, which says what was left; the pages' snackbars keep off the
// side navigation.
TEST_F(HomePageTest, AForcedSignOutThatLeftSomethingSaysWhatOnTheSignInPage)
{
    registry.roles(true, true, true);
    open();
    QWidget* stack = page->findChild<QStackedWidget*>(QStringLiteral("HomePagesStack"));
    ASSERT_NE(stack, nullptr);
    SnackBarView* inPages = showSnackBar(QStringLiteral("x"), stack);
    ASSERT_NE(inPages, nullptr);
    EXPECT_EQ(inPages->geometry().left(), stack->mapTo(nav, QPoint(0, 0)).x());
    EXPECT_EQ(inPages->width(), stack->width());
    inPages->dismiss();

    registry.services.users->logOutAnswer =
        Result<bool>::error(AppError::of(UnfinishedSignOut({UnfinishedSignOut::Leftover::accountFiles})));
    registry.services.globalStatus->invokeLogoutRequest();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginPage*>(nav->top()) != nullptr; }));
    SnackBarView* said = SnackBarView::shownIn(nav);
    ASSERT_NE(said, nullptr);
    const StringsBase& text = *CustomLocalizationsDelegate::stringsBase;
    EXPECT_EQ(said->message(),
              text.signOutUnfinished() + QStringLiteral(" ") + text.leftoverAccountFiles() + QStringLiteral("."));
    EXPECT_EQ(said->width(), nav->width()) << "the sign-in page has no side navigation";
}

// The profile card shows the signed-in user.
TEST_F(HomePageTest, TheProfileCardShowsTheSignedInUser)
{
    User user;
    user.name = QStringLiteral("Ann");
    user.lastName = QStringLiteral("Lee");
    user.email = QStringLiteral("ann@acme.test");
    registry.services.users->user = Result<User>::success(user);
    registry.roles(true, false, false);
    open();
    DesktopSidebarProfile* card = page->sideNav()->profile();
    EXPECT_EQ(card->initialsText(), QStringLiteral("AL"));
    EXPECT_EQ(card->nameText(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(card->emailText(), QStringLiteral("ann@acme.test"));
}

TEST(HomeNavBadgeTest, BadgeTextCapsAt99)
{
    const QList<QPair<int, QString>> cases = {{7, "7"}, {99, "99"}, {100, "99+"}, {150, "99+"}, {0, ""}, {-3, ""}, {1, "1"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(HomeNavBadge::text(count), text) << count;
}

// The side navigation shows the product's logo, mark and word, in both
// themes: the mark in its brand colours and the word in a colour that
// stands out from the navigation's background.
TEST(DesktopSideNavTest, TheLogoShowsItsMarkInBothThemes)
{
    HomeRegistry registry;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AnimatedAppTheme::instance().setMode(dark ? ThemeMode::dark : ThemeMode::light, false);
        DesktopSideNav nav;
        nav.resize(DesktopSideNav::kWidth, 700);
        nav.show();
        QCoreApplication::processEvents();
        const QImage shot = nav.grab().toImage();
        const QColor background = QuorvixColorsX::colors(&nav).cardBackground;
        // The logo's row, above the first entry.
        const int bottom = nav.item(kCalls)->mapTo(&nav, QPoint(0, 0)).y();
        int mark = 0;
        int word = 0;
        for (int y = 0; y < bottom; ++y) {
            for (int x = 0; x < nav.width() / 2; ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // The mark's indigo to violet gradient.
                if (pixel.blue() > 180 && pixel.red() > 50 && pixel.red() < 140 && pixel.green() < 100) ++mark;
                // The word: far from the background in lightness.
                if (qAbs(pixel.lightness() - background.lightness()) > 120) ++word;
            }
        }
        EXPECT_GT(mark, 100) << "the mark";
        EXPECT_GT(word, 100) << "the word";
    }
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
}
