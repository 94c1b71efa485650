#pragma once

#include "domain/models/destination.h"
#include "ui/settings/business_number_config.h"

#include <QList>

// One row of a business-number picker.
struct DestinationUIModel {
    Destination destination;
    bool selected = false;

    bool operator==(const DestinationUIModel&) const = default;

    // One row per offered number, in order; a row is marked when its number
    // equals the chosen one exactly (no choice compares as the empty text).
    static QList<DestinationUIModel> rowsOf(const BusinessNumberConfig& config)
    {
        const QString chosen = config.selectedNumber.value_or(QString());
        QList<DestinationUIModel> rows;
        rows.reserve(config.destinations.size());
        for (const Destination& destination : config.destinations)
            rows.append(DestinationUIModel{destination, destination.destinationNumber == chosen});
        return rows;
    }
};
