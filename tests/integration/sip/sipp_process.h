#pragma once

#include <QProcess>
#include <QStringList>

// One sipp run of a scenario under tests/peers/sipp, on its own free UDP port.
class SippProcess {
public:
    ~SippProcess();
    // Starts `scenario` (file name without .xml); `remote` is "host:port"
    // for a caller, empty for a callee. Answers false when sipp did not start.
    bool start(const QString& scenario, const QStringList& extra = {}, const QString& remote = {});
    int port() const { return m_port; }
    // Waits for the end; answers sipp's exit code (0: the scenario passed), or -1.
    int waitForExit(int timeoutMs = 30000);
    QString output() const;

private:
    QProcess m_process;
    int m_port = 0;
    QString m_errorFile;
};

// A UDP port that was free a moment ago.
int freeUdpPort();
