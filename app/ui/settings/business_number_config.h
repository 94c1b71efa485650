#pragma once

#include "domain/models/destination.h"

#include <QList>
#include <QString>

#include <optional>

// The business numbers to choose from and the one chosen: the default voice
// number (calling mode) or the favourite texting number (settings). The
// pickers receive the object itself, so a choice they store is seen by the
// page that opened them.
struct BusinessNumberConfig {
    QList<Destination> destinations;
    // `destinationNumber` of the choice; none, or a number no destination
    // has, marks nothing.
    std::optional<QString> selectedNumber;
};
