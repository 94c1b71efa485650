/*
 * Drives one sip-probe process through its pipes: commands are written to stdin as lines, and
 * stdout is split into lines that are kept as long as the object lives. Output is taken in only by
 * read(), which waitFor, drain and quit call, so seen() and lineCount() know no more than the last
 * of these calls did. Lines are only appended, so an index once returned stays valid as a starting
 * point for a later search.
 */
#include "probe_process.h"

#include "support/time_scale.h"
#include "support/wait.h"

#include <QProcessEnvironment>

ProbeProcess::~ProbeProcess()
{
    quit();
}

bool ProbeProcess::start(const QString& wsUrl, const QString& user, const QString& password, const QStringList& extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The command line names only the variable, so the password does not show up in a process
    // list.
    env.insert(QStringLiteral("SIP_PROBE_PASSWORD"), password);
    m_process.setProcessEnvironment(env);
    QStringList args = {QStringLiteral("--ws"), wsUrl,
                        QStringLiteral("--domain"), qEnvironmentVariable("QUORVIX_SIP_DOMAIN"),
                        QStringLiteral("--user"), user,
                        QStringLiteral("--password-env"), QStringLiteral("SIP_PROBE_PASSWORD")};
    if (trustTestCa) args << QStringLiteral("--ca") << qEnvironmentVariable("QUORVIX_TEST_CA_CERT");
    args << QStringLiteral("--trace"); // the SIP traffic goes into the transcript of a failure
    args += extra;
    m_process.start(QStringLiteral(QUORVIX_SIP_PROBE), args);
    // Only the launch is awaited here; a registration shows later, as an event line.
    return m_process.waitForStarted(10000);
}

void ProbeProcess::send(const QString& command)
{
    m_process.write(command.toUtf8() + '\n');
}

void ProbeProcess::read()
{
    m_partial += m_process.readAllStandardOutput();
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
    qsizetype nl;
    // A read may end in the middle of a line: of "ab\ncd" the line ab is stored and cd waits in
    // m_partial for its newline. Decoding whole lines also keeps a multi-byte UTF-8 character from
    // being cut in two.
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_partial.left(nl));
        m_partial.remove(0, nl + 1);
    }
}

// All parts must stand in the same line, in whatever order. Looks only at lines already read and
// does not wait.
bool ProbeProcess::seen(const QStringList& parts, int from) const
{
    for (int i = from; i < m_lines.size(); ++i) {
        bool all = true;
        for (const QString& p : parts) all = all && m_lines.at(i).contains(p);
        if (all) return true;
    }
    return false;
}

void ProbeProcess::drain()
{
    read();
}

int ProbeProcess::waitFor(const QStringList& parts, int timeoutMs, int from)
{
    int found = -1;
    waitUntil([&] {
        read();
        for (int i = from; i < m_lines.size(); ++i) {
            bool all = true;
            for (const QString& p : parts) all = all && m_lines.at(i).contains(p);
            if (all) {
                found = i;
                return true;
            }
        }
        // A probe that has ended prints nothing more, so the wait stops early. That also counts as
        // success for waitUntil, which is why the answer is taken from found.
        return m_process.state() == QProcess::NotRunning;
    }, scaledMs(timeoutMs));
    return found;
}

void ProbeProcess::quit()
{
    if (m_process.state() == QProcess::NotRunning) return;
    send(QStringLiteral("quit"));
    // The channel closes once the pending command is written; the end of input then follows the
    // quit.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    // Keeps the probe's last output for the transcript.
    read();
}
