#include "platform/core/file_crash_reporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

FileCrashReporter::FileCrashReporter(QString filePath, qint64 maxBytes)
    : filePath_(std::move(filePath)), maxBytes_(maxBytes)
{
}

QString FileCrashReporter::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crash-reports.log");
}

void FileCrashReporter::recordNonFatal(const QString& tag, const QString& message)
{
    QMutexLocker lock(&mutex_);
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    QFile file(filePath_);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QString oneLine = message;
    oneLine.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QString line = QStringLiteral("%1 [%2] a non-fatal error: %3\n")
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), tag, oneLine);
    file.write(line.toUtf8());
    file.close();
    trimIfNeeded();
}

void FileCrashReporter::trimIfNeeded()
{
    QFile file(filePath_);
    if (file.size() <= maxBytes_) return;
    if (!file.open(QIODevice::ReadOnly)) return;
    QByteArray data = file.readAll();
    file.close();
    // Keep the newest half, starting at a line boundary.
    qsizetype cut = data.size() - maxBytes_ / 2;
    const qsizetype nl = data.indexOf('\n', cut);
    cut = nl < 0 ? data.size() : nl + 1;
    QSaveFile out(filePath_);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(data.constData() + cut, data.size() - cut);
    out.commit();
}
