#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Every test program runs inside a QApplication, on the offscreen platform
// unless the test's environment names another one (Xvfb tests use xcb).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuorvixTests"));
    QApplication::setApplicationName(QStringLiteral("QuorvixTests"));
    QStandardPaths::setTestModeEnabled(true);
    return RUN_ALL_TESTS();
}
