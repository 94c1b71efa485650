#pragma once

#include <QString>
#include <QTemporaryDir>

// A Kamailio of one test's own (tests/peers/kamailio/run-kamailio), so the
// test may stop or restart it without disturbing the shared one. It is
// stopped when this object goes, whatever the test's outcome (a failed
// assertion returns from the test at once).
class PrivateKamailio {
public:
    PrivateKamailio() = default;
    ~PrivateKamailio();
    PrivateKamailio(const PrivateKamailio&) = delete;
    PrivateKamailio& operator=(const PrivateKamailio&) = delete;

    // Starts it with the shared peer's certificate; false (with `error`) on failure.
    bool start(QString* error);
    bool restart();
    void stop();

    QString wssUrl() const { return m_wss; }
    QString password() const { return m_password; }
    // "127.0.0.1:<port>" of its UDP side (sipp's way in).
    QString udpAddress() const { return QStringLiteral("127.0.0.1:") + m_udpPort; }
    // The Kamailio process (0 when none runs).
    qint64 pid() const;

private:
    int run(const QString& command);

    QTemporaryDir m_dir;
    bool m_started = false;
    QString m_wss;
    QString m_password;
    QString m_udpPort;
};
