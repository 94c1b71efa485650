#include "sipp_process.h"

#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QUdpSocket>

int freeUdpPort()
{
    QUdpSocket s;
    if (!s.bind(QHostAddress::LocalHost, 0)) return 0;
    return s.localPort();
}

SippProcess::~SippProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool SippProcess::start(const QString& scenario, const QStringList& extra, const QString& remote)
{
    m_port = freeUdpPort();
    const QString runDir = qEnvironmentVariable("QUORVIX_TEST_RUN_DIR");
    const QDir logs(runDir.isEmpty() ? QDir::tempPath() : runDir + QStringLiteral("/logs"));
    m_errorFile = logs.filePath(QStringLiteral("sipp-%1-%2.err").arg(scenario).arg(m_port));
    QStringList args = {QStringLiteral("-sf"), QStringLiteral(QUORVIX_SIPP_SCENARIOS "/") + scenario + QStringLiteral(".xml"),
                        QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("-p"), QString::number(m_port),
                        QStringLiteral("-m"), QStringLiteral("1"),
                        QStringLiteral("-nostdin"),
                        QStringLiteral("-timeout"), QStringLiteral("40s"), QStringLiteral("-timeout_error"),
                        QStringLiteral("-key"), QStringLiteral("domain"), qEnvironmentVariable("QUORVIX_SIP_DOMAIN"),
                        QStringLiteral("-trace_err"), QStringLiteral("-error_file"), m_errorFile};
    args += extra;
    if (!remote.isEmpty()) args << remote;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("sipp"), args);
    if (!m_process.waitForStarted(10000)) return false;
    spinFor(300); // let it bind its socket
    // A short scenario may already be done.
    return m_process.state() == QProcess::Running ||
           (m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0);
}

int SippProcess::waitForExit(int timeoutMs)
{
    waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    if (m_process.state() != QProcess::NotRunning) return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString SippProcess::output() const
{
    QFile f(m_errorFile);
    QString errors;
    if (f.open(QIODevice::ReadOnly)) errors = QString::fromUtf8(f.readAll().right(4000));
    return errors;
}
