#pragma once

#include <QProcess>
#include <QStringList>

// One running sip-probe: commands go to its stdin, its event lines are
// collected and can be awaited.
class ProbeProcess {
public:
    ProbeProcess() = default;
    ~ProbeProcess();

    // Starts the probe for `user` against the WebSocket address; extra
    // arguments are appended. The password is handed over in the environment.
    bool start(const QString& wsUrl, const QString& user, const QString& password, const QStringList& extra = {});
    void send(const QString& command);
    // Waits for the first line at or after `from` that contains every part;
    // answers its index or -1 after the timeout. The timeout is scaled in
    // slower builds (support/time_scale.h): the probe, built the same way,
    // starts and answers several times slower there.
    int waitFor(const QStringList& parts, int timeoutMs = 15000, int from = 0);
    bool seen(const QStringList& parts, int from = 0) const;
    int lineCount() const { return m_lines.size(); }
    const QStringList& lines() const { return m_lines; }
    void drain();
    QString transcript() const { return m_lines.join(QLatin1Char('\n')) + QStringLiteral("\n--- stderr ---\n") + m_stderr; }
    void quit();
    // Whether the probe trusts the tests' CA (--ca).
    bool trustTestCa = true;

private:
    void read();
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
    QString m_stderr;
};
