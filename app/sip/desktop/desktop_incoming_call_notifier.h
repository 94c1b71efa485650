#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// Desktop notifications for incoming calls (category, accept / decline
// actions, response handler). init() runs once; later calls just complete.
class DesktopIncomingCallNotifier {
public:
    virtual ~DesktopIncomingCallNotifier() = default;
    virtual void init(std::function<void()> done) = 0;
    // Message notifications (payload, key, body, title) and the action for
    // a clicked one. Showing them is not wired yet on this branch.
    void showMessage(const QVariant&, const QString&, const QString&, const QString&) {}
    void setOnMessageOpen(std::function<void(const QVariant&)> action) { onMessageOpen_ = std::move(action); }
    std::function<void(const QVariant&)> onMessageOpen_;

    // The process's notifier, installed by the telephony layer (may be null).
    static DesktopIncomingCallNotifier* instance();
    static void setInstance(DesktopIncomingCallNotifier* notifier);
};
