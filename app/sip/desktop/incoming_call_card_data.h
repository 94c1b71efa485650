#pragma once

#include <QString>

// What the compact incoming-call card shows, and the window size to return
// to when it goes.
struct IncomingCallCardData {
    QString callerName;
    QString callerNumber;
    int savedWindowWidth = 0;
    int savedWindowHeight = 0;

    bool operator==(const IncomingCallCardData&) const = default;
};
