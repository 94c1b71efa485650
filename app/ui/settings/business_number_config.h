#pragma once

#include "domain/models/destination.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The business numbers a picker offers and the one chosen now. The pickers
// and their opener share one instance.
struct BusinessNumberConfig {
    // The offered numbers, in the service's order.
    QList<Destination> destinations;
    // The chosen `destinationNumber`; null or a text no destination has
    // marks nothing.
    std::optional<QString> selectedNumber;
    // The numbers could not be read (the reason was said): nothing is
    // awaited any more, and opening the entry asks again.
    bool unavailable = false;
};

using BusinessNumberConfigRef = std::shared_ptr<BusinessNumberConfig>;
