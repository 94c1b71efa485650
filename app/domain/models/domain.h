#pragma once

#include <QString>

#include <optional>

// A PBX domain the user may work in.
struct Domain {
    QString domainUuid;
    QString domainName;
    std::optional<QString> domainDescription;
    std::optional<QString> domainParentUuid;
    int msgSize = 256;
    std::optional<QString> timezone;

    bool operator==(const Domain&) const = default;
};
