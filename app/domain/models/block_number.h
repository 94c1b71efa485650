#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A call-block rule on one number; `callBlockUuid` unblocks it.
struct BlockNumber {
    std::optional<QString> callBlockUuid;
    std::optional<QString> domainUuid;
    std::optional<QString> callBlockNumber;
    std::optional<QDateTime> dateAdded;  // as the service wrote it, not moved to local time
    bool callBlockEnabled = false;
    std::optional<QString> callBlockDescription;

    bool operator==(const BlockNumber&) const = default;
};
