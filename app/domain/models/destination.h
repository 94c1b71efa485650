#pragma once

#include "domain/models/domain.h"

#include <QString>

#include <optional>

// A business phone number of the domain with its routing and notification
// settings. Destinations read from the short form or from the cache carry
// only the uuid, the number and the description.
struct Destination {
    QString destinationUuid;
    QString destinationNumber;
    std::optional<QString> destinationTypeVoice;
    std::optional<QString> destinationTypeFax;
    std::optional<QString> destinationDescription;
    std::optional<QString> destinationTypeText;
    std::optional<QString> destinationSmsReply;
    std::optional<QString> destinationSmsNotify;
    std::optional<QString> destinationEmailNotify;
    std::optional<QString> destinationForwardingStatus;
    std::optional<QString> ringGroupForwardDestination;
    std::optional<Domain> domain;
    std::optional<QString> destinationMissedReply;
    std::optional<QString> destinationIvrToTextmessage;

    bool operator==(const Destination&) const = default;
};
