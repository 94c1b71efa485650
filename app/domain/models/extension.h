#pragma once

#include "domain/models/destination.h"

#include <QString>

#include <optional>

// A PBX extension of the domain.
struct Extension {
    QString extensionUuid;
    QString extension;  // the extension number
    std::optional<Destination> destination;
    // The caller-id name, or the number itself when the service names none;
    // "ext" for an extension embedded in a call record.
    QString description;

    // "<number> - <description>".
    QString toString() const { return extension + QStringLiteral(" - ") + description; }

    bool operator==(const Extension&) const = default;
};
