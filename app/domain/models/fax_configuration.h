#pragma once

#include <QString>

#include <optional>

// One fax line (fax number) of the domain.
struct FaxConfiguration {
    QString faxUuid;
    QString faxName;
    std::optional<QString> faxEmail;
    std::optional<QString> faxCallerIdName;
    QString faxCallerIdNumber;

    bool operator==(const FaxConfiguration&) const = default;
};
