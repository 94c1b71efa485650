#pragma once

#include <QString>

// The mobile foreground service that keeps the SIP connection alive while
// the application is in the background. A desktop program keeps its
// connection by itself: start() answers true and nothing else happens.
class ForegroundSipTask {
public:
    static bool start() { return true; }
    static void updateNotice(const QString&) {}
    static void stop() {}
};
