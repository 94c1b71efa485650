#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A coturn of one test's own, so it can be killed mid-call or given a small
// relay port range without disturbing the shared relay. Stopped with this
// object, whatever the test's outcome.
class PrivateCoturn {
public:
    ~PrivateCoturn() { kill(); }
    // Relay ports: `relayPorts` of them.
    bool start(const QString& user, const QString& password, int relayPorts = 100);
    void kill();
    quint16 port() const { return port_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};
