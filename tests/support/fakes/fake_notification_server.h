#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

// An org.freedesktop.Notifications server on a test bus: records what it is
// asked, answers with fresh ids (or the replaced one), and sends the
// ActionInvoked and NotificationClosed signals when the test says so.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Request {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

    explicit FakeNotificationServer(QDBusConnection connection) : connection_(std::move(connection)) {}

    // Takes the service name and publishes the object; false when it cannot.
    bool start()
    {
        return connection_.isConnected() && connection_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
               connection_.registerService(kService);
    }
    QString uniqueName() const { return connection_.baseService(); }

    // The user takes an action (or clicks: "default") on notification `id`.
    void invokeAction(uint id, const QString& action) { emitFrom(connection_, id, action); }
    // The same signal sent by another connection of the bus.
    static void emitFrom(QDBusConnection connection, uint id, const QString& action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
        signal << id << action;
        connection.send(signal);
    }
    // The user dismissed notification `id`.
    void closeByUser(uint id)
    {
        open.remove(id);
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("NotificationClosed"));
        signal << id << uint(2);
        connection_.send(signal);
    }
    const Request* last() const { return requests.isEmpty() ? nullptr : &requests.last(); }

    QList<Request> requests;
    QList<uint> closed;
    QSet<uint> open;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& /*appIcon*/, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        const uint id = replacesId != 0 && open.contains(replacesId) ? replacesId : ++next_;
        open.insert(id);
        requests.append(Request{id, appName, replacesId, summary, body, actions, hints, timeout});
        return id;
    }
    void CloseNotification(uint id)
    {
        closed << id;
        open.remove(id);
    }
    QStringList GetCapabilities() { return capabilities; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("Quorvix tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }

private:
    QDBusConnection connection_;
    uint next_ = 40;
};
