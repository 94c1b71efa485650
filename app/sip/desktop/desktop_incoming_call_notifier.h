#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QDBusMessage;
class QDBusServiceWatcher;
class WindowManager;

// The application's one gateway to desktop notifications
// (org.freedesktop.Notifications over the session bus): the incoming-call
// notification with its Accept and Decline actions, and one notification
// per text conversation, each shown only while the main window is not in
// front. The user's response goes back to the call manager (call) or the
// home page (message). Also answers whether the main window is in front and
// brings it there.
//
// Safety: an action is taken only from the current owner of the
// notification service and only for a notification id that this owner gave
// us; callers' names and message texts are shown as plain text (escaped
// where the server renders markup in bodies).
//
// One instance for the process (instance()); everything runs on the UI
// event loop and nothing throws to the caller: failures are logged.
class DesktopIncomingCallNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr uint kCallNotificationId = 7001;
    static constexpr uint kMessageIdBase = 7100;
    static inline const QString kCallCategory = QStringLiteral("quorvix_incoming_call");
    static inline const QString kAcceptAction = QStringLiteral("accept");
    static inline const QString kDeclineAction = QStringLiteral("decline");
    static inline const QString kMessagePayloadPrefix = QStringLiteral("msg|");
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

    // The installed notifier, else the process's own (created on first use).
    static DesktopIncomingCallNotifier* instance();
    // Installs another one (tests); null goes back to the process's own.
    static void setInstance(DesktopIncomingCallNotifier* notifier);

    // On the session bus and the process's main window.
    explicit DesktopIncomingCallNotifier(QObject* parent = nullptr);
    // For tests: a bus and a window of their own (no window: the process's
    // main window, looked up at each use).
    DesktopIncomingCallNotifier(const QDBusConnection& bus, std::shared_ptr<WindowManager> window,
                                QObject* parent = nullptr);
    ~DesktopIncomingCallNotifier() override;

    // Connects to the notification service once; a failed attempt leaves the
    // notifier uninitialised and a later call tries again. `done` always runs.
    virtual void init(std::function<void()> done);
    bool isInitialized() const { return initialized_; }

    // Shows the incoming-call notification unless the main window is in front.
    void showIfBackground(const QString& name, const QString& number);
    // Removes the incoming-call notification when this notifier shows one.
    void cancel();
    // Shows or replaces the notification of a conversation unless the main
    // window is in front. `payload` goes back to the message-open action.
    void showMessage(const QVariant& payload, const QString& key, const QString& body, const QString& title);
    // Removes the notifications of one conversation.
    void cancelMessages(const QString& number, const QString& threadKey);

    bool isWindowInFront() const;
    void bringToFront();

    void setOnAccept(std::function<void()> action) { onAccept_ = std::move(action); }
    void setOnDecline(std::function<void()> action) { onDecline_ = std::move(action); }
    void setOnOpen(std::function<void()> action) { onOpen_ = std::move(action); }
    void setOnMessageOpen(std::function<void(const QVariant&)> action) { onMessageOpen_ = std::move(action); }

    bool callShown() const { return callShown_; }
    const QHash<QString, QVariant>& messagePayloads() const { return messagePayloads_; }
    // Whether the server renders markup in bodies (then bodies are escaped).
    bool serverRendersMarkup() const { return bodyMarkup_; }

    // The notification id of a message key: 7100 + (FNV-1a of its last ten
    // digits, or of the whole key when it has a letter or fewer digits) & 1023.
    static uint messageId(const QString& key);
    // The call notification's body: the name (the number when it is empty),
    // followed by " · " and the number unless the name already contains it.
    static QString callBody(const QString& name, const QString& number);

    // The user's response: the action ("" for a click on the notification
    // itself) and the payload of the notification.
    void onResponse(const QString& action, const QString& payload);

private slots:
    void onActionInvoked(uint serverId, const QString& action, const QDBusMessage& message);
    void onNotificationClosed(uint serverId, uint reason, const QDBusMessage& message);
    void onOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    struct Shown {
        uint serverId = 0;
        QString issuedBy;  // the unique bus name that gave the id
        QString payload;
    };

    std::shared_ptr<WindowManager> window() const;
    QDBusConnection bus() const;
    QString currentOwner();
    QString plain(const QString& text) const;
    void notify(uint id, const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeoutMs, const QString& payload);
    void close(uint id);
    void closeOnServer(uint serverId);
    void record(uint id, const Shown& shown);
    void forget(uint id);

    std::unique_ptr<QDBusConnection> bus_;
    std::shared_ptr<WindowManager> window_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool initialized_ = false;
    bool connected_ = false;
    bool callShown_ = false;
    bool bodyMarkup_ = true;  // until the server says otherwise: escape
    QString owner_;
    std::function<void()> onAccept_;
    std::function<void()> onDecline_;
    std::function<void()> onOpen_;
    std::function<void(const QVariant&)> onMessageOpen_;
    QHash<QString, QVariant> messagePayloads_;
    // Notifications on screen by our id, and our id by the server's.
    QHash<uint, Shown> shown_;
    QHash<uint, uint> byServerId_;
    // Counts the requests per id: a reply to an older request (the
    // notification was cancelled or shown again since) is not the current one.
    QHash<uint, quint64> generation_;
    QHash<uint, int> inFlight_;
};
