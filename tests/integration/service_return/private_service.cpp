/*
 * Runs the test service as a python3 child process and learns its port through a file in the
 * temporary folder. start() passes the port it holds, waits for the file and keeps the number read
 * from it, so 0 on the first start becomes a real port that later starts ask for again. stop()
 * ends the process and may be called at any time, running or not.
 */
#include "private_service.h"

#include "support/wait.h"

#include <QFile>

PrivateService::~PrivateService()
{
    // The body runs before the members are destroyed, so the service can end on terminate() while
    // its folder still exists.
    stop();
}

bool PrivateService::start(QString* error)
{
    const QString runDir = qEnvironmentVariable("QUORVIX_TEST_RUN_DIR");
    const QString source = qEnvironmentVariable("QUORVIX_SOURCE_DIR");
    if (runDir.isEmpty() || source.isEmpty() || !dir_.isValid()) {
        *error = QStringLiteral("QUORVIX_TEST_RUN_DIR / QUORVIX_SOURCE_DIR are not set");
        return false;
    }
    const QString portFile = dir_.filePath(QStringLiteral("port"));
    // A file left by an earlier start would end the wait below before the new process listens.
    QFile::remove(portFile);
    QStringList arguments{source + QStringLiteral("/tests/service/service.py"),
                          QStringLiteral("--port"), QString::number(port_),
                          QStringLiteral("--port-file"), portFile,
                          QStringLiteral("--cert"), runDir + QStringLiteral("/certs/service.crt"),
                          QStringLiteral("--key"), runDir + QStringLiteral("/certs/service.key")};
    if (keepsState_) arguments << QStringLiteral("--state-dir") << dir_.filePath(QStringLiteral("state"));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of earlier starts, so the error text below can contain theirs as
    // well.
    process_.setStandardOutputFile(dir_.filePath(QStringLiteral("service.log")), QIODevice::Append);
    process_.start(QStringLiteral("python3"), arguments);
    if (!process_.waitForStarted()) {
        *error = QStringLiteral("python3 did not start");
        return false;
    }
    // The port file is written once the service listens.
    const bool listening = waitUntil([&] { return QFile::exists(portFile) || !running(); }, 20000);
    QFile file(portFile);
    // The wait also ends when the process exits early, hence the second look at running().
    if (!listening || !running() || !file.open(QIODevice::ReadOnly)) {
        QFile log(dir_.filePath(QStringLiteral("service.log")));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("the service did not come up: ") + QString::fromUtf8(log.readAll());
        return false;
    }
    // Text that is not a number gives 0, which counts as a failed start.
    port_ = file.readAll().trimmed().toInt();
    return port_ > 0;
}

void PrivateService::stop()
{
    if (!running()) return;
    process_.terminate();
    if (!process_.waitForFinished(15000)) {
        process_.kill();
        process_.waitForFinished();
    }
}
