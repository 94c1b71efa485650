#include "support/test_conditions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct SessionRun {
    int exitCode = -1;
    QString output;
};

// Runs scripts/keyring-session DIR -- bash -c SCRIPT in `env`.
SessionRun keyringSession(const QString& dir, const QString& script, const QProcessEnvironment& env)
{
    const QString source = qEnvironmentVariable("QUORVIX_SOURCE_DIR");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(source + QStringLiteral("/scripts/keyring-session"),
              {dir, QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"), script});
    SessionRun result;
    if (!run.waitForStarted() || !run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished();
        result.output = QString::fromLocal8Bit(run.readAll());
        return result;
    }
    result.output = QString::fromLocal8Bit(run.readAll());
    if (run.exitStatus() == QProcess::NormalExit) result.exitCode = run.exitCode();
    return result;
}

// The environment of a headless machine: no session bus to find.
QProcessEnvironment withoutSessionBus()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DBUS_STARTER_ADDRESS"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QUORVIX_KEYRING_SESSION_INSIDE"));
    return env;
}

const QString kAnnounce = QStringLiteral("[keyring] no Secret Service on a session bus");

} // namespace

// Without a session bus the command gets a private one with an unlocked
// keyring, the script says so, and what was stored there is found again by
// the next run (the client's sign-in survives a restart).
TEST(KeyringSessionTest, WithoutASessionBusTheCommandGetsAnUnlockedKeyringThatLastsAcrossRuns)
{
    QUORVIX_NEEDS(!qEnvironmentVariableIsEmpty("QUORVIX_SOURCE_DIR"), "run through scripts/test");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.filePath(QStringLiteral("dev-keyring"));

    const SessionRun first = keyringSession(
        dir,
        QStringLiteral("printf s3cret | secret-tool store --label=probe quorvix-test keyring-session && "
                       "echo \"bus=$DBUS_SESSION_BUS_ADDRESS\""),
        withoutSessionBus());
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(kAnnounce)) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("bus=unix:"))) << first.output.toStdString();

    const SessionRun second = keyringSession(dir, QStringLiteral("secret-tool lookup quorvix-test keyring-session; echo"),
                                      withoutSessionBus());
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.split(QLatin1Char('\n')).contains(QStringLiteral("s3cret")))
        << second.output.toStdString();

    // The keyring's password is the user's alone.
    QFile password(dir + QStringLiteral("/password"));
    ASSERT_TRUE(password.exists());
    EXPECT_EQ(password.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

// On a session whose bus already offers a Secret Service (the test peers'
// keyring stands for the desktop's), the command runs there unchanged.
TEST(KeyringSessionTest, ASessionWithASecretServiceKeepsItsOwnKeyring)
{
    QUORVIX_NEEDS(
        !qEnvironmentVariableIsEmpty("QUORVIX_SOURCE_DIR") && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
        "run through scripts/test");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUORVIX_KEYRING_SESSION_INSIDE"));
    const SessionRun run = keyringSession(tmp.filePath(QStringLiteral("dev-keyring")),
                                   QStringLiteral("echo \"bus=$DBUS_SESSION_BUS_ADDRESS\""), env);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(kAnnounce)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("bus=") + bus)) << run.output.toStdString();
    EXPECT_FALSE(QDir(tmp.filePath(QStringLiteral("dev-keyring/data"))).exists());
}

// A session bus without any Secret Service (a bare window manager) is not
// enough: the command gets the private bus and keyring too.
TEST(KeyringSessionTest, ABusWithoutASecretServiceGetsThePrivateKeyring)
{
    QUORVIX_NEEDS(!qEnvironmentVariableIsEmpty("QUORVIX_SOURCE_DIR"), "run through scripts/test");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcess run;
    run.setProcessEnvironment(withoutSessionBus());
    run.setProcessChannelMode(QProcess::MergedChannels);
    // A bus of its own with nothing on it, around the script.
    run.start(QStringLiteral("dbus-run-session"),
              {QStringLiteral("--"), qEnvironmentVariable("QUORVIX_SOURCE_DIR") + QStringLiteral("/scripts/keyring-session"),
               tmp.filePath(QStringLiteral("dev-keyring")), QStringLiteral("--"), QStringLiteral("bash"),
               QStringLiteral("-c"),
               QStringLiteral("printf x | secret-tool store --label=probe quorvix-test bare-bus && echo stored")});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(kAnnounce)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("stored"))) << output.toStdString();
}

// A command that fails hands its exit code on, and the private keyring
// daemon does not outlive the run.
TEST(KeyringSessionTest, TheCommandsExitCodeIsKeptAndNoKeyringDaemonIsLeft)
{
    QUORVIX_NEEDS(!qEnvironmentVariableIsEmpty("QUORVIX_SOURCE_DIR"), "run through scripts/test");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.filePath(QStringLiteral("dev-keyring"));
    const SessionRun run = keyringSession(dir, QStringLiteral("exit 7"), withoutSessionBus());
    EXPECT_EQ(run.exitCode, 7) << run.output.toStdString();

    // No process of this user still runs with the keyring's private runtime folder.
    const QString marker = QStringLiteral("XDG_RUNTIME_DIR=") + QDir(dir).absolutePath() + QStringLiteral("/runtime");
    bool left = false;
    for (int attempt = 0; attempt < 50; ++attempt) {
        left = false;
        const QStringList procs = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& pid : procs) {
            bool numeric = false;
            pid.toInt(&numeric);
            if (!numeric) continue;
            QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
            if (status.open(QIODevice::ReadOnly) && status.readAll().contains(") Z ")) continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (!environ.open(QIODevice::ReadOnly)) continue;
            if (environ.readAll().split('\0').contains(marker.toLocal8Bit())) left = true;
        }
        if (!left) break;
        QThread::msleep(100);
    }
    EXPECT_FALSE(left);
}

// scripts/run on a machine without any display (a headless machine before a
// virtual display is started) says so at once, instead of setting up and
// building and then leaving the client to Qt's "no platform plugin could be
// initialized ... reinstalling the application may fix this problem".
TEST(RunScriptTest, WithoutADisplayItSaysHowToGetOneBeforeBuilding)
{
    QUORVIX_NEEDS(!qEnvironmentVariableIsEmpty("QUORVIX_SOURCE_DIR"), "run through scripts/test");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // A cmake that only says it was called: nothing is built if the script
    // goes on.
    const QString bin = tmp.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile cmake(bin + QStringLiteral("/cmake"));
    ASSERT_TRUE(cmake.open(QIODevice::WriteOnly));
    cmake.write("#!/bin/sh\necho 'cmake called'\nexit 1\n");
    cmake.close();
    cmake.setPermissions(cmake.permissions() | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QUORVIX_BUILD_DIR"), tmp.filePath(QStringLiteral("build")));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(qEnvironmentVariable("QUORVIX_SOURCE_DIR") + QStringLiteral("/scripts/run"), {});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 2) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[run] no display"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("xvfb-run"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("cmake called"))) << output.toStdString();
}
