/*
 * Drives the desktop window logic against a fake window manager and a fake tray, from start-up
 * through closing to quitting. Tray clicks, menu choices and the close button go in; the recorded
 * call names and flags of the fakes show what came out. Quitting is the long path: it unregisters
 * calls through the manager in the registry, pauses, then destroys the window and tray, with a
 * hard exit as the fallback. Most tests call init first, since it sets up the window and the tray
 * menu.
 */
#include "support/fakes/fake_sip_call_manager.h"
#include "support/fakes/fake_tray_service.h"
#include "support/fakes/fake_window_manager.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "utils/desktop/desktop_app_window.h"
#include "utils/first_frame.h"

#include <gtest/gtest.h>

namespace {

class DesktopAppWindowTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeWindowManager> wm = std::make_shared<FakeWindowManager>();
    std::shared_ptr<FakeTrayService> tray = std::make_shared<FakeTrayService>();
    // Declared after both fakes because members are initialised in declaration order and this one
    // is built from them.
    DesktopAppWindow window{wm, tray};
    int hardExits = 0;

    void SetUp() override
    {
        // Counting replaces the real process exit, which would end the test run; the code is
        // checked here so each test need only look at the count.
        window.setHardExit([this](int code) {
            EXPECT_EQ(code, 0);
            ++hardExits;
        });
    }
};

struct SizeCase {
    QSize saved;
    QSize opened;
};

class InitialSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(InitialSizeTest, WindowGrowsToTheMinimumOnly)
{
    auto wm = std::make_shared<FakeWindowManager>();
    wm->currentSize = GetParam().saved;
    DesktopAppWindow window(wm, std::make_shared<FakeTrayService>());
    window.init();
    EXPECT_EQ(wm->minSize, QSize(960, 680));
    EXPECT_EQ(wm->currentSize, GetParam().opened);
}

// Each side is raised to its minimum on its own: 1200x600 keeps its width and becomes 1200x680,
// while 900x900 becomes 960x900. A size already above both limits is left alone.
INSTANTIATE_TEST_SUITE_P(Sizes, InitialSizeTest,
                         ::testing::Values(SizeCase{{800, 600}, {960, 680}}, SizeCase{{1200, 600}, {1200, 680}},
                                           SizeCase{{1280, 800}, {1280, 800}}, SizeCase{{900, 900}, {960, 900}}));

TEST_F(DesktopAppWindowTest, InitRunsOnceAndSetsEnglishTrayMenu)
{
    window.init();
    window.init();
    EXPECT_EQ(wm->calls.count(QStringLiteral("setMinimumSize")), 1);
    EXPECT_TRUE(wm->preventClose);
    EXPECT_EQ(tray->toolTip, QStringLiteral("Quorvix"));
    ASSERT_EQ(tray->items.size(), 3u);
    EXPECT_EQ(tray->items[0].key, QStringLiteral("open"));
    EXPECT_EQ(tray->items[0].label, QStringLiteral("Open Quorvix"));
    EXPECT_TRUE(tray->items[1].key.isEmpty());
    EXPECT_EQ(tray->items[2].key, QStringLiteral("quit"));
    EXPECT_EQ(tray->items[2].label, QStringLiteral("Quit Quorvix"));
}

TEST_F(DesktopAppWindowTest, CloseMinimisesAndLeftClickBringsTheWindowBack)
{
    window.init();
    wm->pressClose();
    EXPECT_TRUE(wm->minimized);
    EXPECT_FALSE(wm->destroyed);
    // Clearing drops the calls made by init and the close, so the comparison below sees only what
    // the click caused.
    wm->calls.clear();
    tray->click(TrayService::Event::LeftButtonDown);
    EXPECT_EQ(wm->calls, (QStringList{"restore", "show", "focus"}));
}

// The tray exists from start-up step 2, while later steps still run (the
// keychain may take seconds): a click then must not show the empty window
// before the first page exists; the window appears when the page releases it.
TEST_F(DesktopAppWindowTest, TrayOpenDuringStartUpWaitsForTheFirstPage)
{
    int shown = 0;
    // Holding the first frame puts the window in its start-up state; the callback counts how often
    // the frame is let through.
    FirstFrame::hold([&] { ++shown; });
    window.init();
    wm->calls.clear();
    tray->click(TrayService::Event::LeftButtonDown);
    tray->choose(QStringLiteral("open"));
    EXPECT_TRUE(wm->calls.isEmpty()) << wm->calls.join(QLatin1Char(' ')).toStdString();
    FirstFrame::release();
    EXPECT_EQ(shown, 1);
    tray->click(TrayService::Event::LeftButtonDown);
    // There is no "restore" here because the window was never minimised; compare the click after a
    // close, which needs it.
    EXPECT_EQ(wm->calls, (QStringList{"show", "focus"}));
}

TEST_F(DesktopAppWindowTest, LeftClickOnAWindowInFrontKeepsItThereFocused)
{
    window.init();
    wm->calls.clear();
    tray->click(TrayService::Event::LeftButtonDown);
    EXPECT_EQ(wm->calls, (QStringList{"show", "focus"}));
}

TEST_F(DesktopAppWindowTest, RightClickPopsUpTheMenuAndUnknownItemsDoNothing)
{
    window.init();
    tray->click(TrayService::Event::RightButtonDown);
    EXPECT_EQ(tray->popUps, 1);
    wm->calls.clear();
    tray->choose(QStringLiteral("settings"));
    EXPECT_TRUE(wm->calls.isEmpty());
    EXPECT_FALSE(window.quitting());
}

TEST_F(DesktopAppWindowTest, QuitTwiceUnregistersOnceAndTearsDownOnceAfterThePause)
{
    RegistryScope scope;
    auto calls = std::make_shared<FakeSipCallManager>();
    // The recipe returns the test's own fake, so the object that quit resolves is the one whose
    // counters are read below.
    scope.injector().registerSingleton<SipCallManager>([calls](Injector&) { return calls; });
    window.init();
    tray->choose(QStringLiteral("quit"));
    tray->choose(QStringLiteral("quit"));
    EXPECT_EQ(calls->unregisters, 1);
    EXPECT_FALSE(wm->destroyed) << "teardown waits for the unregistration to leave";
    ASSERT_TRUE(waitUntil([&] { return wm->destroyed; }));
    // Waiting longer than one full pause gives a second teardown, had the second quit scheduled
    // one, time to run and be counted.
    spinFor(DesktopAppWindow::kQuitPauseMs + 100);
    EXPECT_EQ(wm->calls.count(QStringLiteral("destroy")), 1);
    EXPECT_EQ(tray->destroys, 1);
    EXPECT_FALSE(wm->preventClose);
    EXPECT_EQ(hardExits, 0);
}

TEST_F(DesktopAppWindowTest, CloseWhileQuittingDoesNotMinimise)
{
    window.init();
    window.quit();
    // Reset so that the check below can only be tripped by the close request itself.
    wm->minimized = false;
    window.onWindowClose();
    EXPECT_FALSE(wm->minimized);
}

TEST_F(DesktopAppWindowTest, QuitWithoutACallManagerTearsDownAtOnce)
{
    RegistryScope scope;  // empty registry: resolving the call manager fails
    window.init();
    window.quit();
    EXPECT_TRUE(wm->destroyed);
}

TEST_F(DesktopAppWindowTest, FailedTeardownStillEndsTheProcessWithZero)
{
    // With destroy failing in the fake, the only way left to end the process is the hard exit,
    // which must be taken once.
    wm->failOnDestroy = true;
    window.init();
    window.quit();
    EXPECT_EQ(hardExits, 1);
}

TEST_F(DesktopAppWindowTest, QuitShortcutWorksWithoutATray)
{
    DesktopAppWindow noTray(wm, nullptr);
    // The fixture's exit handler belongs to its own window object, so this second window needs one
    // too.
    noTray.setHardExit([](int) {});
    noTray.init();
    ASSERT_TRUE(wm->quitShortcut);
    wm->quitShortcut();
    EXPECT_TRUE(noTray.quitting());
    EXPECT_TRUE(wm->destroyed);
}

} // namespace
