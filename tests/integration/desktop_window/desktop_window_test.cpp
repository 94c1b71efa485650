#include "di/injector.h"
#include "host_program.h"
#include "main_window.h"
#include "main.h"
#include "platform/core/desktop_platform.h"
#include "platform/core/platform_services.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "support/fakes/fake_tray_service.h"
#include "platform/core/qt_window_manager.h"
#include "platform/core/system_tray_service.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "support/child_test.h"
#include "support/registry_scope.h"
#include "support/test_conditions.h"
#include "support/time_scale.h"
#include "support/wait.h"
#include "utils/desktop/desktop_app_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

bool onRealDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORVIX_NEEDS(onRealDisplay(), "needs an X display (run through scripts/test)");
    }
};

// The child's main window: the event loop ends when it is deleted, as in the
// host program.
QWidget* newMainWindow()
{
    auto* widget = new QWidget();
    QObject::connect(widget, &QObject::destroyed, qApp, &QCoreApplication::quit);
    return widget;
}

// How long a child may take, start-up included: a full start reads the
// system's certificate authorities, which takes many seconds in slower
// builds.
constexpr int kChildBoundMs = scaledMs(20000);

// A child that has not ended after 5 s (scaled as above) says so and exits
// with code 3.
void endIfStillRunningAfterFiveSeconds()
{
    QTimer::singleShot(scaledMs(5000), [] {
        std::printf("still running\n");
        std::fflush(stdout);
        std::_Exit(3);
    });
}

void printEnded(int rc)
{
    std::printf("ended rc=%d\n", rc);
    std::fflush(stdout);
}

TEST_F(DesktopWindowTest, WindowRefusesToShrinkBelowTheMinimum)
{
    auto* widget = new QWidget();
    widget->resize(800, 600);
    auto wm = std::make_shared<QtWindowManager>(widget);
    DesktopAppWindow window(wm, nullptr);
    window.setHardExit([](int) {});
    window.init();
    widget->show();
    ASSERT_TRUE(waitUntil([&] { return widget->isVisible(); }));
    EXPECT_EQ(widget->size(), QSize(960, 680));

    widget->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_GE(widget->width(), 960);
    EXPECT_GE(widget->height(), 680);
    delete widget;
}

TEST_F(DesktopWindowTest, ClosingTheWindowMinimisesIt)
{
    auto* widget = new QWidget();
    auto wm = std::make_shared<QtWindowManager>(widget);
    DesktopAppWindow window(wm, nullptr);
    window.setHardExit([](int) {});
    window.init();
    widget->show();
    ASSERT_TRUE(waitUntil([&] { return widget->isVisible(); }));

    EXPECT_FALSE(widget->close()) << "the close is refused";
    ASSERT_TRUE(waitUntil([&] { return widget->isMinimized(); }));
    EXPECT_TRUE(widget->isVisible()) << "still there, only minimised";

    window.open();
    ASSERT_TRUE(waitUntil([&] { return !widget->isMinimized(); }));
    delete widget;
}

// Runs in a child process: a host-like program whose tray "quit" item is
// chosen once the event loop runs. Its exit code is the event loop's.
TEST(DesktopWindowChild, QuitFromTray)
{
    QUORVIX_CHILD_ONLY();
    RegistryScope scope;
    auto calls = std::make_shared<FakeSipCallManager>();
    scope.injector().registerSingleton<SipCallManager>([calls](Injector&) { return calls; });

    auto* widget = newMainWindow();
    auto tray = std::make_shared<SystemTrayService>();
    DesktopAppWindow window(std::make_shared<QtWindowManager>(widget), tray);
    window.init();
    widget->show();
    QElapsedTimer sinceQuit;
    QTimer::singleShot(100, [tray, &sinceQuit] {
        sinceQuit.start();
        for (QAction* action : tray->contextMenu()->actions()) {
            if (action->data().toString() == QLatin1String("quit")) {
                action->trigger();
                action->trigger();  // a second click during the pause
            }
        }
    });
    const int rc = QApplication::exec();
    std::printf("unregisters=%d quitMs=%lld\n", calls->unregisters, static_cast<long long>(sinceQuit.elapsed()));
    std::fflush(stdout);
    std::_Exit(rc);
}

TEST_F(DesktopWindowTest, TrayQuitEndsTheProcessWithExitCodeZero)
{
    const ChildTestRun run = runChildTest(QStringLiteral("DesktopWindowChild.QuitFromTray"), kChildBoundMs);
    const QString& output = run.output;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.ended) << output.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[DesktopAppWindow] quit requested"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("unregisters=1"))) << output.toStdString();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("quitMs=(\\d+)")).match(output);
    ASSERT_TRUE(m.hasMatch()) << output.toStdString();
    // The quit pauses 400 ms for the unregistration, then the program ends.
    EXPECT_LT(m.captured(1).toInt(), 2000) << output.toStdString();
}

// Runs in a child process, like the host program: the tray's quit is chosen
// while start-up is still waiting on a step (the keychain can take many
// seconds to answer), and the event loop deletes the window meanwhile.
TEST(DesktopWindowChild, QuitDuringStartUp)
{
    QUORVIX_CHILD_ONLY();
    struct QuitWhileWaiting : DesktopIncomingCallNotifier {
        std::shared_ptr<FakeTrayService> tray;
        void init(std::function<void()> done) override
        {
            tray->choose(QStringLiteral("quit"));
            spinFor(50);  // the step's own wait runs the event loop
            done();
        }
    } notifier;
    notifier.tray = std::make_shared<FakeTrayService>();
    DesktopIncomingCallNotifier::setInstance(&notifier);

    auto* widget = newMainWindow();
    PlatformServices services;
    services.windowManager = std::make_shared<QtWindowManager>(widget);
    services.tray = notifier.tray;
    endIfStillRunningAfterFiveSeconds();
    const bool running = appMain(widget, services);
    const int rc = running ? QApplication::exec() : 0;
    printEnded(rc);
    std::_Exit(rc);
}

// Runs in a child process: the whole program as the host starts it (desktop
// services, every start-up step, the root view), then the tray's quit. The
// child then ends the ordinary way, through every destructor.
TEST(DesktopWindowChild, FullStartThenQuit)
{
    QUORVIX_CHILD_ONLY();
    auto* widget = newMainWindow();
    const bool running = appMain(widget, createDesktopPlatformServices(widget));
    ASSERT_TRUE(running);
    QTimer::singleShot(300, [] { DesktopAppWindow::instance().quit(); });
    endIfStillRunningAfterFiveSeconds();
    const int rc = QApplication::exec();
    printEnded(rc);
    EXPECT_EQ(rc, 0);
}

// Runs in a child process: the quit item of the tray menu clicked with the
// mouse while no call manager is registered, so the teardown runs inside the
// menu's own click handling.
TEST(DesktopWindowChild, QuitClickedInTheTrayMenu)
{
    QUORVIX_CHILD_ONLY();
    RegistryScope scope;
    auto* widget = newMainWindow();
    auto tray = std::make_shared<SystemTrayService>();
    DesktopAppWindow window(std::make_shared<QtWindowManager>(widget), tray);
    window.init();
    widget->show();
    QMenu* menu = tray->contextMenu();
    QTimer::singleShot(100, menu, [menu] { menu->popup(QPoint(100, 100)); });
    QTimer::singleShot(300, menu, [menu] {
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == QLatin1String("quit"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        }
    });
    endIfStillRunningAfterFiveSeconds();
    const int rc = QApplication::exec();
    printEnded(rc);
    std::_Exit(rc);
}

// Runs in a child process: the host program itself. Its window is closed
// (the client must stay, minimised, with the event loop running), then the
// tray's quit is chosen (the program must end).
TEST(DesktopWindowChild, HostProgramCloseThenQuit)
{
    QUORVIX_CHILD_ONLY();
    const int rc = HostProgram::run(*qobject_cast<QApplication*>(QCoreApplication::instance()), [](MainWindow* window) {
        endIfStillRunningAfterFiveSeconds();
        QTimer::singleShot(0, window, [window] {
            ASSERT_TRUE(waitUntil([window] { return window->isVisible(); }));
            const bool closed = window->close();
            std::printf("close accepted=%d\n", closed ? 1 : 0);
            // The event loop goes on: the window only minimises.
            const bool minimised = waitUntil([window] { return window->isMinimized(); });
            std::printf("after close: running visible=%d minimised=%d\n", window->isVisible() ? 1 : 0,
                        minimised ? 1 : 0);
            std::fflush(stdout);
            DesktopAppWindow::instance().quit();
        });
    });
    printEnded(rc);
    std::_Exit(rc);
}

TEST_F(DesktopWindowTest, TheHostProgramOutlivesItsClosedWindowAndEndsOnQuit)
{
    const ChildTestRun run = runChildTest(QStringLiteral("DesktopWindowChild.HostProgramCloseThenQuit"), kChildBoundMs);
    const QString& output = run.output;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.ended) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("close accepted=0"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("after close: running visible=1 minimised=1"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[DesktopAppWindow] quit requested"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ended rc=0"))) << output.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << output.toStdString();
}

TEST_F(DesktopWindowTest, QuitDuringStartUpEndsTheProcessWithExitCodeZero)
{
    const ChildTestRun run = runChildTest(QStringLiteral("DesktopWindowChild.QuitDuringStartUp"), kChildBoundMs);
    const QString& output = run.output;
    EXPECT_EQ(run.status, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[DesktopAppWindow] quit requested"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ended rc=0"))) << output.toStdString();
}

TEST_F(DesktopWindowTest, QuitClickedInTheTrayMenuEndsTheProcessWithExitCodeZero)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const ChildTestRun run = runChildTest(QStringLiteral("DesktopWindowChild.QuitClickedInTheTrayMenu"), kChildBoundMs);
        const QString& output = run.output;
        ASSERT_EQ(run.status, QProcess::NormalExit) << output.toStdString();
        ASSERT_EQ(run.exitCode, 0) << output.toStdString();
        ASSERT_TRUE(output.contains(QStringLiteral("ended rc=0"))) << output.toStdString();
    }
}

TEST_F(DesktopWindowTest, FullStartThenQuitEndsTheProgramCleanly)
{
    const ChildTestRun run = runChildTest(QStringLiteral("DesktopWindowChild.FullStartThenQuit"), kChildBoundMs);
    const QString& output = run.output;
    EXPECT_EQ(run.status, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ended rc=0"))) << output.toStdString();
}

} // namespace
