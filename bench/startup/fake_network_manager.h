#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QThread>

#include <memory>

// A stand-in for the desktop's network manager on a private system bus of its
// own, reporting "disconnected": what a client started on a machine without a
// network sees when the network manager runs (the connectivity source reads
// it). Clients reach it through DBUS_SYSTEM_BUS_ADDRESS=address().
class FakeNetworkManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(uint Connectivity READ connectivity)

public:
    ~FakeNetworkManager() override;

    // Starts the bus (a dbus-daemon on a socket file in `folder`) and offers
    // the service on it, answered from a thread of its own (the benchmark's
    // own thread waits in poll()). Null when either fails; `error` says why.
    static std::unique_ptr<FakeNetworkManager> start(const QString& folder, QString* error);

    QString address() const { return address_; }

    uint state() const { return 20; }        // NM_STATE_DISCONNECTED
    uint connectivity() const { return 1; }  // NM_CONNECTIVITY_NONE

private:
    FakeNetworkManager() = default;

    QString address_;
    QProcess bus_;
    QThread thread_;
};
