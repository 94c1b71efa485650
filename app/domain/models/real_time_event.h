#pragma once

#include <QString>

// One event of the real-time hub.
struct RealTimeEvent {
    // The event's own id; "" when it carries none.
    QString id;
    // The event type; "message" when the event names none.
    QString type = QStringLiteral("message");
    // The event's data: the JSON text the home shell and the message
    // screens read.
    QString data;
    // The reconnection time in milliseconds the event announces; 0 when absent.
    int retry = 0;

    bool operator==(const RealTimeEvent&) const = default;
};
