#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The local test service (tests/service/service.py) of one test, on a free
// loopback port with the shared peer's certificate, so that the test may stop
// it and start it again without disturbing the service the other tests use.
// With `keepsState` it keeps its sessions and data in a folder of its own
// across a restart; without, every start is fresh, as a service that lost
// its state. It is stopped when this object goes, whatever the test's
// outcome.
class PrivateService {
public:
    explicit PrivateService(bool keepsState) : keepsState_(keepsState) {}
    ~PrivateService();
    PrivateService(const PrivateService&) = delete;
    PrivateService& operator=(const PrivateService&) = delete;

    // The first start takes a free port, the later ones the same port.
    // False (with `error`) when it does not come up.
    bool start(QString* error);
    // Stops it and waits until it has ended (its state saved).
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }

    // "https://127.0.0.1:<port>".
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }

private:
    bool keepsState_;
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};
