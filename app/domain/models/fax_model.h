#pragma once

#include "domain/models/fax_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One received or sent fax.
struct FaxModel {
    // Identifier of the fax document: downloads and resends use it; key of
    // its offline copy.
    std::optional<QString> faxFileUuid;
    std::optional<QString> faxMode;
    std::optional<QString> faxDestination;  // the recipient's fax number
    std::optional<QString> faxFileType;
    std::optional<QString> faxCallerIdName;    // caller-ID name of the sending line
    std::optional<QString> faxCallerIdNumber;  // the sending fax number
    std::optional<QDateTime> faxDate;          // local time
    qint64 faxEpoch = 0;
    std::optional<QString> recipientName;  // printed on the cover page
    std::optional<QString> notes;
    std::optional<FaxStatus> status;

    bool operator==(const FaxModel&) const = default;
};
