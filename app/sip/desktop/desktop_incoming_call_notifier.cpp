#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "domain/exceptions/app_error.h"

#include "platform/core/platform_services.h"
#include "platform/core/window_manager.h"
#include "res/strings/custom_localizations_delegate.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDebug>

#include <exception>
#include <stdexcept>

namespace {

DesktopIncomingCallNotifier* installedNotifier = nullptr;

const QString kDefaultAction = QStringLiteral("default");

void callLog(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[DesktopIncomingCall] ") + line;
}

void messageLog(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[DesktopMessage] ") + line;
}

bool isMessageId(uint id)
{
    return id >= DesktopIncomingCallNotifier::kMessageIdBase && id < DesktopIncomingCallNotifier::kMessageIdBase + 1024;
}

} // namespace

DesktopIncomingCallNotifier* DesktopIncomingCallNotifier::instance()
{
    if (installedNotifier) return installedNotifier;
    static DesktopIncomingCallNotifier* own = new DesktopIncomingCallNotifier();
    return own;
}

void DesktopIncomingCallNotifier::setInstance(DesktopIncomingCallNotifier* notifier)
{
    installedNotifier = notifier;
}

DesktopIncomingCallNotifier::DesktopIncomingCallNotifier(QObject* parent) : QObject(parent) {}

DesktopIncomingCallNotifier::DesktopIncomingCallNotifier(const QDBusConnection& bus,
                                                         std::shared_ptr<WindowManager> window, QObject* parent)
    : QObject(parent), bus_(std::make_unique<QDBusConnection>(bus)), window_(std::move(window))
{
}

DesktopIncomingCallNotifier::~DesktopIncomingCallNotifier()
{
    if (installedNotifier == this) installedNotifier = nullptr;
}

QDBusConnection DesktopIncomingCallNotifier::bus() const
{
    return bus_ ? *bus_ : QDBusConnection::sessionBus();
}

std::shared_ptr<WindowManager> DesktopIncomingCallNotifier::window() const
{
    if (window_) return window_;
    return PlatformServices::current().windowManager;
}

// ---- set-up --------------------------------------------------------------------

void DesktopIncomingCallNotifier::init(std::function<void()> done)
{
    if (!initialized_) {
        try {
            QDBusConnection b = bus();
            if (!b.isConnected()) throw std::runtime_error("no session bus");
            if (!connected_) {
                // From any sender: each signal is checked against the service's owner.
                const bool actions = b.connect(QString(), kPath, kService, QStringLiteral("ActionInvoked"), this,
                                               SLOT(onActionInvoked(uint,QString,QDBusMessage)));
                const bool closed = b.connect(QString(), kPath, kService, QStringLiteral("NotificationClosed"), this,
                                              SLOT(onNotificationClosed(uint,uint,QDBusMessage)));
                if (!actions || !closed) throw std::runtime_error("cannot listen to the notification service");
                watcher_ = new QDBusServiceWatcher(kService, b, QDBusServiceWatcher::WatchForOwnerChange, this);
                connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                        &DesktopIncomingCallNotifier::onOwnerChanged);
                connected_ = true;
            }
            owner_.clear();
            currentOwner();
            auto* capabilities = new QDBusPendingCallWatcher(
                b.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"))),
                this);
            connect(capabilities, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QStringList> reply = *w;
                if (reply.isError()) {
                    callLog(QStringLiteral("capabilities unknown: ") + reply.error().message());
                    return;
                }
                bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                callLog(QStringLiteral("notification server capabilities: ") + reply.value().join(QLatin1Char(',')));
            });
            initialized_ = true;
        } catch (...) {
            callLog(QStringLiteral("init error: ") + AppError::current().describe());
        }
    }
    if (done) done();
}

QString DesktopIncomingCallNotifier::currentOwner()
{
    if (!owner_.isEmpty()) return owner_;
    QDBusConnectionInterface* busInterface = bus().interface();
    if (!busInterface) return QString();
    const QDBusReply<QString> reply = busInterface->serviceOwner(kService);
    if (reply.isValid()) owner_ = reply.value();
    return owner_;
}

void DesktopIncomingCallNotifier::onOwnerChanged(const QString&, const QString& oldOwner, const QString& newOwner)
{
    owner_ = newOwner;
    if (oldOwner.isEmpty()) return;
    // The ids of the previous server mean nothing to the new one.
    shown_.clear();
    byServerId_.clear();
}

// ---- window --------------------------------------------------------------------

bool DesktopIncomingCallNotifier::isWindowInFront() const
{
    try {
        const std::shared_ptr<WindowManager> w = window();
        if (!w || w->isMinimized() || !w->isVisible()) return false;
        return w->isFocused();
    } catch (...) {
        return false;
    }
}

void DesktopIncomingCallNotifier::bringToFront()
{
    try {
        const std::shared_ptr<WindowManager> w = window();
        if (!w) throw std::runtime_error("no main window");
        if (w->isMinimized()) w->restore();
        w->show();
        w->focus();
    } catch (...) {
        callLog(QStringLiteral("bringToFront error: ") + AppError::current().describe());
    }
}

// ---- notifications ---------------------------------------------------------------

QString DesktopIncomingCallNotifier::callBody(const QString& name, const QString& number)
{
    const QString shown = name.isEmpty() ? number : name;
    if (shown.contains(number)) return shown;
    return shown + QStringLiteral(" · ") + number;
}

uint DesktopIncomingCallNotifier::messageId(const QString& key)
{
    QString digits;
    bool letter = false;
    for (const QChar c : key) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            letter = true;
    }
    if (digits.size() > 10) digits = digits.right(10);
    const QString hashed = digits.size() == 10 && !letter ? digits : key;
    quint32 hash = 2166136261u;
    for (const QChar c : hashed) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return kMessageIdBase + (hash & 1023u);
}

QString DesktopIncomingCallNotifier::plain(const QString& text) const
{
    return bodyMarkup_ ? text.toHtmlEscaped() : text;
}

void DesktopIncomingCallNotifier::showIfBackground(const QString& name, const QString& number)
{
    if (!initialized_) return;
    if (isWindowInFront()) {
        callLog(QStringLiteral("window in front → in-app UI only"));
        return;
    }
    const QString shownName = name.isEmpty() ? number : name;
    try {
        const StringsBase* strings = CustomLocalizationsDelegate::stringsBase;
        const QString title = QStringLiteral("📞 ") + strings->incomingCall();
        QVariantMap hints;
        hints.insert(QStringLiteral("category"), kCallCategory);
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
        // The ringtone plays instead.
        hints.insert(QStringLiteral("suppress-sound"), true);
        const QStringList actions{kDefaultAction, QString(), kAcceptAction, strings->accept(), kDeclineAction,
                                  strings->decline()};
        notify(kCallNotificationId, title, plain(callBody(shownName, number)), actions, hints, 0, QString());
        callShown_ = true;
        callLog(QStringLiteral("notification shown for ") + shownName);
    } catch (...) {
        callLog(QStringLiteral("show error: ") + AppError::current().describe());
    }
}

void DesktopIncomingCallNotifier::cancel()
{
    if (!initialized_ || !callShown_) return;
    callShown_ = false;
    try {
        close(kCallNotificationId);
    } catch (...) {
        callLog(QStringLiteral("cancel error: ") + AppError::current().describe());
    }
}

void DesktopIncomingCallNotifier::showMessage(const QVariant& payload, const QString& key, const QString& body,
                                              const QString& title)
{
    if (!initialized_) return;
    if (isWindowInFront()) {
        messageLog(QStringLiteral("window in front → no notification"));
        return;
    }
    messagePayloads_.insert(key, payload);
    try {
        const QString text =
            body.trimmed().isEmpty() ? CustomLocalizationsDelegate::stringsBase->newMessageAction() : body;
        QVariantMap hints;
        hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
        notify(messageId(key), title, plain(text), {kDefaultAction, QString()}, hints, -1,
               kMessagePayloadPrefix + key);
    } catch (...) {
        messageLog(QStringLiteral("show error: ") + AppError::current().describe());
    }
}

void DesktopIncomingCallNotifier::cancelMessages(const QString& number, const QString& threadKey)
{
    if (!initialized_) return;
    QStringList keys;
    if (!threadKey.isEmpty()) keys << threadKey;
    bool hasDigit = false;
    for (const QChar c : number) hasDigit = hasDigit || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    if (hasDigit && !keys.contains(number)) keys << number;
    for (const QString& key : keys) {
        try {
            messagePayloads_.remove(key);
            close(messageId(key));
        } catch (...) {
            messageLog(QStringLiteral("cancel error: ") + AppError::current().describe());
        }
    }
}

void DesktopIncomingCallNotifier::notify(uint id, const QString& summary, const QString& body,
                                         const QStringList& actions, const QVariantMap& hints, int timeoutMs,
                                         const QString& payload)
{
    QDBusConnection b = bus();
    if (!b.isConnected()) throw std::runtime_error("the session bus is gone");
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // Showing an id that is on screen replaces that notification.
    const uint replaces = shown_.value(id).serverId;
    call << QStringLiteral("Quorvix") << replaces << QString() << summary << body << actions << hints << timeoutMs;
    const quint64 generation = ++generation_[id];
    ++inFlight_[id];
    auto* watcher = new QDBusPendingCallWatcher(b.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, id, generation, payload](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                --inFlight_[id];
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    const QString text = QStringLiteral("show error: ") + reply.error().message();
                    if (isMessageId(id)) messageLog(text);
                    else callLog(text);
                    return;
                }
                const Shown shown{reply.value(), reply.reply().service(), payload};
                if (generation != generation_.value(id)) {
                    // Cancelled or shown again since this request.
                    if (inFlight_.value(id) > 0) record(id, shown);  // the newer request replaces it
                    else closeOnServer(shown.serverId);
                    return;
                }
                const auto earlier = shown_.constFind(id);
                if (earlier != shown_.constEnd() && earlier->serverId != shown.serverId)
                    closeOnServer(earlier->serverId);
                record(id, shown);
            });
}

void DesktopIncomingCallNotifier::record(uint id, const Shown& shown)
{
    const auto earlier = shown_.constFind(id);
    if (earlier != shown_.constEnd()) byServerId_.remove(earlier->serverId);
    shown_.insert(id, shown);
    byServerId_.insert(shown.serverId, id);
}

void DesktopIncomingCallNotifier::close(uint id)
{
    // A reply still to come for this id is then out of date.
    ++generation_[id];
    const auto it = shown_.constFind(id);
    if (it == shown_.constEnd()) return;
    const uint serverId = it->serverId;
    forget(id);
    closeOnServer(serverId);
}

void DesktopIncomingCallNotifier::closeOnServer(uint serverId)
{
    QDBusConnection b = bus();
    if (!b.isConnected()) throw std::runtime_error("the session bus is gone");
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("CloseNotification"));
    call << serverId;
    // No reply is awaited: a notification already gone answers an error.
    call.setAutoStartService(false);
    b.asyncCall(call);
}

void DesktopIncomingCallNotifier::forget(uint id)
{
    const auto it = shown_.constFind(id);
    if (it == shown_.constEnd()) return;
    byServerId_.remove(it->serverId);
    shown_.remove(id);
}

// ---- responses -------------------------------------------------------------------

void DesktopIncomingCallNotifier::onActionInvoked(uint serverId, const QString& action, const QDBusMessage& message)
{
    const QString sender = message.service();
    if (sender.isEmpty() || sender != currentOwner()) {
        callLog(QStringLiteral("action ignored: not from the notification service (sender=%1)").arg(sender));
        return;
    }
    const auto it = byServerId_.constFind(serverId);
    if (it == byServerId_.constEnd() || shown_.value(*it).issuedBy != sender) {
        callLog(QStringLiteral("action ignored: notification %1 is not ours").arg(serverId));
        return;
    }
    const uint id = *it;
    const QString payload = shown_.value(id).payload;
    // Done with: a server that keeps notifications after an action gets it closed.
    try {
        close(id);
    } catch (...) {
    }
    onResponse(action == kDefaultAction ? QString() : action, payload);
}

void DesktopIncomingCallNotifier::onNotificationClosed(uint serverId, uint, const QDBusMessage& message)
{
    if (message.service() != currentOwner()) return;
    const auto it = byServerId_.constFind(serverId);
    if (it == byServerId_.constEnd()) return;
    forget(*it);
}

void DesktopIncomingCallNotifier::onResponse(const QString& action, const QString& payload)
{
    if (payload.startsWith(kMessagePayloadPrefix)) {
        const QString key = payload.mid(kMessagePayloadPrefix.size());
        bringToFront();
        if (onMessageOpen_) onMessageOpen_(messagePayloads_.take(key));
        return;
    }
    callLog(QStringLiteral("response action=") + action);
    callShown_ = false;
    if (action == kDeclineAction) {
        if (onDecline_) onDecline_();
    } else if (action == kAcceptAction) {
        if (onAccept_) onAccept_();
    } else if (onOpen_) {
        onOpen_();
    } else {
        bringToFront();
    }
}
