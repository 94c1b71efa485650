#include "fake_network_manager.h"

#include <QDBusConnection>
#include <QDBusError>

namespace {

constexpr char kConnectionName[] = "quorvix-startup-fake-system-bus";

} // namespace

std::unique_ptr<FakeNetworkManager> FakeNetworkManager::start(const QString& folder, QString* error)
{
    std::unique_ptr<FakeNetworkManager> nm(new FakeNetworkManager());
    // A bus of the session kind (its policy lets the one user do anything),
    // on a socket file: reachable from a network namespace of its own.
    nm->bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                    QStringLiteral("--address=unix:path=") + folder + QStringLiteral("/system_bus_socket")});
    if (!nm->bus_.waitForStarted(5000) || !nm->bus_.waitForReadyRead(5000)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + nm->bus_.errorString();
        return nullptr;
    }
    nm->address_ = QString::fromUtf8(nm->bus_.readLine()).trimmed();

    QDBusConnection bus = QDBusConnection::connectToBus(nm->address_, QLatin1String(kConnectionName));
    if (!bus.isConnected()) {
        *error = QStringLiteral("cannot reach the private bus: ") + bus.lastError().message();
        return nullptr;
    }
    // The service answers on its own thread's event loop.
    nm->thread_.start();
    nm->moveToThread(&nm->thread_);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), nm.get(),
                            QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.freedesktop.NetworkManager"))) {
        *error = QStringLiteral("cannot offer the service: ") + bus.lastError().message();
        return nullptr;
    }
    return nm;
}

FakeNetworkManager::~FakeNetworkManager()
{
    {
        QDBusConnection bus{QLatin1String(kConnectionName)};
        bus.unregisterObject(QStringLiteral("/org/freedesktop/NetworkManager"));
    }
    QDBusConnection::disconnectFromBus(QLatin1String(kConnectionName));
    thread_.quit();
    thread_.wait();
    if (bus_.state() != QProcess::NotRunning) {
        bus_.terminate();
        if (!bus_.waitForFinished(2000)) bus_.kill();
        bus_.waitForFinished();
    }
}
