#pragma once

#include "domain/models/destination.h"

#include <QString>

// One business number on the call-forwarding page: the page's own copy of
// the destination, changed as the user switches; the opener's record
// changes only once the service saved it.
class ForwardingModel {
public:
    explicit ForwardingModel(Destination destination) : destination(std::move(destination)) {}

    Destination destination;

    // Forwarding is on: the status text is "true" (none counts as off).
    bool active() const { return destination.destinationForwardingStatus.value_or(QString()) == QStringLiteral("true"); }
    // The number calls are forwarded to.
    void setValue(const QString& number) { destination.ringGroupForwardDestination = number; }
};
