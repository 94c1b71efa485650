#pragma once

#include <QString>
#include <QStringList>

// Where and how to subscribe to the real-time hub.
struct RealTimeConfiguration {
    QString mercureHub;  // address of the hub
    QString token;       // subscriber token of the hub (a secret)
    QStringList topics;

    bool operator==(const RealTimeConfiguration&) const = default;
};
