#include "di/injector.h"
#include "main.h"
#include "platform/core/desktop_platform.h"
#include "platform/core/platform_services.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "support/fakes/fake_tray_service.h"
#include "platform/core/qt_window_manager.h"
#include "platform/core/system_tray_service.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "support/registry_scope.h"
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
        if (!onRealDisplay()) GTEST_SKIP() << "needs an X display (run through scripts/test)";
    }
};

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
    if (qEnvironmentVariable("QUORVIX_WINDOW_CHILD") != QLatin1String("1")) GTEST_SKIP() << "child only";
    RegistryScope scope;
    auto calls = std::make_shared<FakeSipCallManager>();
    scope.injector().registerSingleton<SipCallManager>([calls](Injector&) { return calls; });

    auto* widget = new QWidget();
    QObject::connect(widget, &QObject::destroyed, qApp, &QCoreApplication::quit);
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
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVIX_WINDOW_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DesktopWindowChild.QuitFromTray")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(10000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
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
    if (qEnvironmentVariable("QUORVIX_WINDOW_CHILD") != QLatin1String("2")) GTEST_SKIP() << "child only";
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

    auto* widget = new QWidget();
    QObject::connect(widget, &QObject::destroyed, qApp, &QCoreApplication::quit);
    PlatformServices services;
    services.windowManager = std::make_shared<QtWindowManager>(widget);
    services.tray = notifier.tray;
    QTimer::singleShot(5000, [] {
        std::printf("still running\n");
        std::fflush(stdout);
        std::_Exit(3);
    });
    const bool running = appMain(widget, services);
    const int rc = running ? QApplication::exec() : 0;
    std::printf("ended rc=%d\n", rc);
    std::fflush(stdout);
    std::_Exit(rc);
}

// Runs in a child process: the whole program as the host starts it (desktop
// services, every start-up step, the root view), then the tray's quit. The
// child then ends the ordinary way, through every destructor.
TEST(DesktopWindowChild, FullStartThenQuit)
{
    if (qEnvironmentVariable("QUORVIX_WINDOW_CHILD") != QLatin1String("3")) GTEST_SKIP() << "child only";
    auto* widget = new QWidget();
    QObject::connect(widget, &QObject::destroyed, qApp, &QCoreApplication::quit);
    const bool running = appMain(widget, createDesktopPlatformServices(widget));
    ASSERT_TRUE(running);
    QTimer::singleShot(300, [] { DesktopAppWindow::instance().quit(); });
    QTimer::singleShot(5000, [] {
        std::printf("still running\n");
        std::fflush(stdout);
        std::_Exit(3);
    });
    const int rc = QApplication::exec();
    std::printf("ended rc=%d\n", rc);
    std::fflush(stdout);
    EXPECT_EQ(rc, 0);
}

// Runs in a child process: the quit item of the tray menu clicked with the
// mouse while no call manager is registered, so the teardown runs inside the
// menu's own click handling.
TEST(DesktopWindowChild, QuitClickedInTheTrayMenu)
{
    if (qEnvironmentVariable("QUORVIX_WINDOW_CHILD") != QLatin1String("4")) GTEST_SKIP() << "child only";
    RegistryScope scope;
    auto* widget = new QWidget();
    QObject::connect(widget, &QObject::destroyed, qApp, &QCoreApplication::quit);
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
    QTimer::singleShot(5000, [] {
        std::printf("still running\n");
        std::fflush(stdout);
        std::_Exit(3);
    });
    const int rc = QApplication::exec();
    std::printf("ended rc=%d\n", rc);
    std::fflush(stdout);
    std::_Exit(rc);
}

// Starts this test program again with only the named child test.
QString runChild(const QString& which, const QString& filter, int* exitCode, QProcess::ExitStatus* status)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVIX_WINDOW_CHILD"), which);
    // Freed memory is filled at once, so a use after free shows.
    env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForStarted()) return QStringLiteral("did not start");
    if (!child.waitForFinished(20000)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("did not end: ") + QString::fromLocal8Bit(child.readAll());
    }
    *exitCode = child.exitCode();
    *status = child.exitStatus();
    return QString::fromLocal8Bit(child.readAll());
}

TEST_F(DesktopWindowTest, QuitDuringStartUpEndsTheProcessWithExitCodeZero)
{
    int rc = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    const QString output = runChild(QStringLiteral("2"), QStringLiteral("DesktopWindowChild.QuitDuringStartUp"), &rc, &status);
    EXPECT_EQ(status, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(rc, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[DesktopAppWindow] quit requested"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ended rc=0"))) << output.toStdString();
}

TEST_F(DesktopWindowTest, QuitClickedInTheTrayMenuEndsTheProcessWithExitCodeZero)
{
    for (int run = 0; run < 5; ++run) {
        int rc = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        const QString output =
            runChild(QStringLiteral("4"), QStringLiteral("DesktopWindowChild.QuitClickedInTheTrayMenu"), &rc, &status);
        ASSERT_EQ(status, QProcess::NormalExit) << output.toStdString();
        ASSERT_EQ(rc, 0) << output.toStdString();
        ASSERT_TRUE(output.contains(QStringLiteral("ended rc=0"))) << output.toStdString();
    }
}

TEST_F(DesktopWindowTest, FullStartThenQuitEndsTheProgramCleanly)
{
    int rc = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    const QString output = runChild(QStringLiteral("3"), QStringLiteral("DesktopWindowChild.FullStartThenQuit"), &rc, &status);
    EXPECT_EQ(status, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(rc, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ended rc=0"))) << output.toStdString();
}

} // namespace
