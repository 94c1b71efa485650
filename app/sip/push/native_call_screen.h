#pragma once

#include <QMap>
#include <QString>

// The operating system's own incoming-call screen of a mobile build. The
// desktop has none: IncomingCallService then runs without one.
class NativeCallScreen {
public:
    // What the screen is shown with.
    struct Request {
        QString id;
        QString callerName;
        QString appName;
        QString handle;
        int durationMs = 0;
        QString acceptText;
        QString declineText;
        QString missedCallSubtitle;
        QString callBackText;
        QMap<QString, QString> extra;
    };

    virtual ~NativeCallScreen() = default;
    // Each may throw; the service ignores the failure.
    virtual void show(const Request& request) = 0;
    virtual void end(const QString& id) = 0;
    virtual void endAll() = 0;
};
