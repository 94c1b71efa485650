// The end of scripts/test and scripts/sanitize: scripts/skipped-tests runs
// their ctest and lists the tests it skipped, which fails the run (nothing
// may skip under the test script); a run where ctest never started lists
// nothing of an earlier run.
#include "support/test_conditions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ctest's log (Testing/Temporary/LastTest.log) of a run of the tests
// `names`; each one with a reason in `skipped` skipped with it, as a test
// skips through QUORVIX_NEEDS outside the test script.
QByteArray ctestLog(const QByteArrayList& names, const QMap<QByteArray, QByteArray>& skipped = {})
{
    QByteArray log = "Start testing: Dec 18 00:58 UTC\n----------------------------------------------------------\n";
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray& name = names[i];
        const QByteArray count = QByteArray::number(i + 1) + '/' + QByteArray::number(names.size());
        const bool skip = skipped.contains(name);
        log += count + " Testing: " + name + "\n" + count + " Test: " + name + "\n";
        log += "Command: \"/build/tests/integration_audio\" \"--gtest_filter=" + name + "\"\n";
        log += "Directory: /build/tests\n\"" + name + "\" start time: Dec 18 00:58 UTC\nOutput:\n";
        log += "----------------------------------------------------------\n[ RUN      ] " + name + "\n";
        if (skip)
            log += "/src/tests/integration/audio/audio_test.cpp:10: Skipped\n" + skipped.value(name) +
                   "\n[  SKIPPED ] " + name + " (0 ms)\n";
        else
            log += "[       OK ] " + name + " (0 ms)\n";
        log += "<end of output>\nTest time =   0.17 sec\n----------------------------------------------------------\n";
        log += skip ? "Test Pass Reason:\nSkip regular expression found in output. Regex=[\\[  SKIPPED \\]]\n"
                    : "Test Passed.\n";
        log += "\"" + name + "\" end time: Dec 18 00:58 UTC\n\"" + name + "\" time elapsed: 00:00:00\n";
        log += "----------------------------------------------------------\n\n";
    }
    return log + "End testing: Dec 18 00:58 UTC\n";
}

const QByteArray kSkipLog = ctestLog({"AudioDevices.Skipped", "AudioDevices.Passed"},
                                     {{"AudioDevices.Skipped", "no sound server: pulseaudio did not answer"}});
const QByteArray kPassLog = ctestLog({"AudioDevices.Passed"});

const char kListed[] = "AudioDevices.Skipped: no sound server: pulseaudio did not answer";

struct SkipCase {
    const char* name;
    // The log an earlier run left in the build folder (empty: none).
    QByteArray earlierLog;
    // The log this run's ctest writes (empty: ctest never ran).
    QByteArray log;
    int commandStatus;
    int status;
    bool listed;
};

void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << c.name;
}

class SkippedTestsTest : public ::testing::TestWithParam<SkipCase> {};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

TEST_P(SkippedTestsTest, ASkipFailsTheRunAndOnlyThisRunsSkipsAreListed)
{
    QUORVIX_NEEDS(!qEnvironmentVariableIsEmpty("QUORVIX_SOURCE_DIR"), "run through scripts/test");
    const SkipCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString build = dir.filePath(QStringLiteral("build"));
    const QString log = build + QStringLiteral("/Testing/Temporary/LastTest.log");
    if (!c.earlierLog.isEmpty()) {
        ASSERT_TRUE(writeFile(log, c.earlierLog));
    }
    // Stands in for ctest: writes this run's log, if any, and ends with the
    // run's status.
    const QString written = dir.filePath(QStringLiteral("written.log"));
    QString command = QStringLiteral("exit %1").arg(c.commandStatus);
    if (!c.log.isEmpty()) {
        ASSERT_TRUE(writeFile(written, c.log));
        command = QStringLiteral("mkdir -p '%1' && cp '%2' '%3' && ")
                      .arg(QFileInfo(log).absolutePath(), written, log) +
                  command;
    }

    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(qEnvironmentVariable("QUORVIX_SOURCE_DIR") + QStringLiteral("/scripts/skipped-tests"),
              {build, QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), command});
    ASSERT_TRUE(run.waitForStarted()) << run.errorString().toStdString();
    ASSERT_TRUE(run.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode(), c.status) << output.toStdString();
    if (c.listed) {
        EXPECT_TRUE(output.contains(QStringLiteral("1 test(s) skipped"))) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(kListed))) << output.toStdString();
    } else {
        EXPECT_FALSE(output.contains(QStringLiteral("skipped"))) << output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SkippedTestsTest,
    ::testing::Values(
        SkipCase{"skipInAPassingRunFailsIt", {}, kSkipLog, 0, 1, true},
        SkipCase{"failedRunKeepsItsStatusAndListsItsSkips", {}, kSkipLog, 8, 8, true},
        SkipCase{"noSkipPasses", kSkipLog, kPassLog, 0, 0, false},
        // A peer did not start: ctest never ran, and the earlier run's skip
        // is not this run's.
        SkipCase{"ctestNeverRanListsNoEarlierSkip", kSkipLog, {}, 1, 1, false}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

}  // namespace
