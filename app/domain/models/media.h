#pragma once

#include <QString>

// One attachment of a message.
struct Media {
    QString id;
    // The MIME type.
    QString type;
    // A remote address, or the local file path of an attachment not sent yet.
    QString url;
    // True for the attachments of a message shown before it was sent.
    bool isLocal = false;

    bool operator==(const Media&) const = default;
};
