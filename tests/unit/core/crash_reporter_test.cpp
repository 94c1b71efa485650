/*
 * Writes reports through the crash reporter and reads the log file back, checking the one-line
 * format first and then the size bound.
 */
#include "platform/core/file_crash_reporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileCrashReporterTest, AppendsOneLinePerReportWithTag)
{
    QTemporaryDir dir;
    // The "sub" directory does not exist yet, so the reporter has to create it before the file can
    // be opened.
    FileCrashReporter reporter(dir.filePath("sub/crash.log"));
    reporter.recordNonFatal("Logger", "first\nsecond line");
    reporter.recordNonFatal("Logger", "again");
    QFile f(reporter.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("[Logger] a non-fatal error: first\\nsecond line"));
    EXPECT_TRUE(lines[1].endsWith("again"));
}

TEST(FileCrashReporterTest, StaysBelowItsBoundKeepingTheNewestReports)
{
    QTemporaryDir dir;
    FileCrashReporter reporter(dir.filePath("crash.log"), 4096);
    // With at least 30 bytes a line, 500 reports come to over 15000 bytes, far past the 4096
    // bound, so old lines must be dropped along the way.
    for (int i = 0; i < 500; ++i) reporter.recordNonFatal("T", QStringLiteral("report %1").arg(i));
    QFile f(reporter.filePath());
    EXPECT_LE(f.size(), 4096);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    EXPECT_TRUE(data.trimmed().endsWith("report 499"));
    EXPECT_FALSE(data.contains("report 0\n"));
    EXPECT_TRUE(data.startsWith("20")) << "trimmed at a line boundary";
}
