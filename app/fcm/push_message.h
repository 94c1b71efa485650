#pragma once

#include <QMap>
#include <QString>

// A message of the push-messaging service.
struct PushMessage {
    // The message id; empty when it has none.
    QString messageId;
    QMap<QString, QString> data;

    bool operator==(const PushMessage&) const = default;
};
