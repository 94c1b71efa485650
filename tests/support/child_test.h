#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// For what only a process of its own can show (quitting, the end of the
// program): the test program starts itself again with one test. That test
// begins with `QUORVIX_CHILD_ONLY();`.

// Whether this process was started by runChildTest() for the running test.
inline bool isChildTestRun()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test && qEnvironmentVariable("QUORVIX_CHILD_TEST") ==
                       QLatin1String(test->test_suite_name()) + QLatin1Char('.') + QLatin1String(test->name());
}

// The child's half of a test: in any other run it has nothing to check and
// ends at once, passed (its parent test reports what the child found), so
// no run lists it as skipped.
#define QUORVIX_CHILD_ONLY() \
    if (!isChildTestRun()) return

// The environment of a child that shares this process's application data
// folder: the child's test calls useParentDataFolder() first (each test
// process otherwise has a data folder of its own).
inline QProcessEnvironment parentDataFolderEnvironment(
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    env.insert(QStringLiteral("QUORVIX_PARENT_APPLICATION_NAME"), QCoreApplication::applicationName());
    return env;
}

// In a child started with parentDataFolderEnvironment(): the parent's
// application data folder is this process's from now on.
inline void useParentDataFolder()
{
    const QString name = qEnvironmentVariable("QUORVIX_PARENT_APPLICATION_NAME");
    if (!name.isEmpty()) QCoreApplication::setApplicationName(name);
}

struct ChildTestRun {
    bool started = false;
    bool ended = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString output;  // stdout and stderr; says so when the child did not start or end
};

// Runs the test `suiteAndName` ("Suite.Name") in a new process of this
// program, with `env` as its environment, and waits up to `timeoutMs` for it
// to end. A `launcher` (a program and its first arguments, e.g. one that
// sets up a namespace) starts the child: the test program and its own
// arguments are given to it last.
inline ChildTestRun runChildTest(const QString& suiteAndName, int timeoutMs = 20000,
                                 QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                                 const QStringList& launcher = {})
{
    ChildTestRun run;
    QProcess child;
    env.insert(QStringLiteral("QUORVIX_CHILD_TEST"), suiteAndName);
    // Freed memory is filled at once, so a use after free shows.
    env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = launcher.mid(1);
    arguments << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + suiteAndName;
    if (launcher.isEmpty()) child.start(arguments.takeFirst(), arguments);
    else child.start(launcher.first(), arguments);
    run.started = child.waitForStarted();
    if (!run.started) {
        run.output = QStringLiteral("did not start");
        return run;
    }
    run.ended = child.waitForFinished(timeoutMs);
    if (!run.ended) {
        child.kill();
        child.waitForFinished();
        run.output = QStringLiteral("did not end: ") + QString::fromLocal8Bit(child.readAll());
        return run;
    }
    run.exitCode = child.exitCode();
    run.status = child.exitStatus();
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}
