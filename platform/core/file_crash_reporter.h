#pragma once

#include "platform/core/crash_reporter.h"

#include <QMutex>
#include <QString>

// Appends non-fatal reports (time, tag, message) to a text file and keeps
// the file below a size bound by dropping its oldest half.
class FileCrashReporter : public CrashReporter {
public:
    explicit FileCrashReporter(QString filePath, qint64 maxBytes = 256 * 1024);

    void recordNonFatal(const QString& tag, const QString& message) override;

    QString filePath() const { return filePath_; }

    // <application data directory>/crash-reports.log
    static QString defaultPath();

private:
    void trimIfNeeded();

    QString filePath_;
    qint64 maxBytes_;
    QMutex mutex_;
};
