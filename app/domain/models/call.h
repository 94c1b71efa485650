#pragma once

#include "domain/models/block_number.h"
#include "domain/models/extension.h"
#include "domain/models/quorvix_contact.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One call-history record. Dates are local date-times.
struct Call {
    QString xmlCdrUuid;
    std::optional<Extension> extension;
    // "outbound" for calls placed from the domain; "undefined" when the
    // service sends none.
    QString direction = QStringLiteral("undefined");
    std::optional<QString> callerIdName;
    std::optional<QString> callerIdNumber;
    std::optional<QString> callerDestination;
    std::optional<QString> destinationNumber;
    std::optional<QDateTime> startStamp;
    std::optional<QDateTime> endStamp;
    double duration = -1;  // seconds; -1 when the service gives none
    bool missedCall = false;
    std::optional<QuorvixContact> contact;
    std::optional<QString> recordPath;  // present when a recording exists
    std::optional<QString> recordName;
    std::optional<BlockNumber> callBlock;
    bool disa = false;  // placed in cellular mode

    // The other party's number: the caller-id number unless the call is
    // outbound; for an outbound call the destination number of a cellular
    // call, else the caller destination.
    std::optional<QString> referencePhoneNumber() const
    {
        if (direction != QLatin1String("outbound")) return callerIdNumber;
        return disa ? destinationNumber : callerDestination;
    }

    bool operator==(const Call&) const = default;
};
