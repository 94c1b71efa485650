#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Every test program runs inside a QApplication, on the offscreen platform
// unless the test's environment names another one (Xvfb tests use xcb).
int main(int argc, char** argv)
{
    // A test asking for X without a display (run outside tests/peers/with-peers)
    // falls back to offscreen and skips what needs the real window system.
    const bool wantsX = qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || (wantsX && qEnvironmentVariableIsEmpty("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuorvixTests"));
    // Each test process has a data folder of its own, removed at its end: a
    // sign-out empties the downloads folder, and tests run side by side.
    QApplication::setApplicationName(QStringLiteral("QuorvixTests-%1").arg(QCoreApplication::applicationPid()));
    QStandardPaths::setTestModeEnabled(true);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const int result = RUN_ALL_TESTS();
    QDir(data).removeRecursively();
    // Answers still queued at the end may hold the last reference to a
    // service; dropped here, they are destroyed outside the event queue's
    // lock (at the application's own clean-up a QObject among them would wait
    // for that lock for ever).
    QCoreApplication::removePostedEvents(nullptr);
    QCoreApplication::removePostedEvents(nullptr);
    return result;
}
