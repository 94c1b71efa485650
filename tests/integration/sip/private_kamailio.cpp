/*
 * Runs a Kamailio through an external runner program, which gets a command word and the path of a
 * temporary directory as its two arguments. Starting copies the certificate and key into that
 * directory, calls the runner, then picks the address, password and UDP port out of an env file
 * found there. The process id is read from a file in the same directory.
 */
#include "private_kamailio.h"

#include <QFile>
#include <QProcess>

// The body runs before the members are destroyed, so the runner still finds m_dir when it is told
// to stop.
PrivateKamailio::~PrivateKamailio()
{
    stop();
}

// Blocks until the runner exits. A runner that cannot be started or that crashes gives a negative
// result, so comparing with 0 covers those cases too.
int PrivateKamailio::run(const QString& command)
{
    return QProcess::execute(qEnvironmentVariable("QUORVIX_KAMAILIO_RUNNER"), {command, m_dir.path()});
}

bool PrivateKamailio::start(QString* error)
{
    if (qEnvironmentVariableIsEmpty("QUORVIX_KAMAILIO_RUNNER") || !m_dir.isValid()) {
        *error = QStringLiteral("QUORVIX_KAMAILIO_RUNNER is not set");
        return false;
    }
    for (const char* f : {"server.crt", "server.key"}) {
        if (!QFile::copy(qEnvironmentVariable("QUORVIX_KAMAILIO_DIR") + QLatin1Char('/') + QLatin1String(f),
                         m_dir.filePath(QLatin1String(f)))) {
            *error = QStringLiteral("cannot copy %1").arg(QLatin1String(f));
            return false;
        }
    }
    // Marked started before it runs: a start that fails halfway still stops.
    m_started = true;
    if (run(QStringLiteral("start")) != 0) {
        *error = QStringLiteral("run-kamailio start failed");
        return false;
    }
    QFile env(m_dir.filePath(QStringLiteral("env")));
    if (!env.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no env file");
        return false;
    }
    // section('=', 1) keeps everything after the first equals sign, so a value that contains one
    // itself stays whole.
    for (const QString& line : QString::fromUtf8(env.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("export QUORVIX_KAMAILIO_WSS_URL="))) m_wss = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("export QUORVIX_SIP_PASSWORD="))) m_password = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("export QUORVIX_KAMAILIO_UDP_PORT="))) m_udpPort = line.section(QLatin1Char('='), 1);
    }
    return true;
}

bool PrivateKamailio::restart()
{
    return run(QStringLiteral("restart")) == 0;
}

void PrivateKamailio::stop()
{
    if (!m_started) return;
    // Cleared first, so a second stop, such as the destructor's after an explicit one, does
    // nothing.
    m_started = false;
    run(QStringLiteral("stop"));
}

qint64 PrivateKamailio::pid() const
{
    QFile f(m_dir.filePath(QStringLiteral("kamailio.pid")));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}
