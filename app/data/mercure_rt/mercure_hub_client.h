#pragma once

#include "domain/models/real_time_configuration.h"
#include "domain/models/real_time_event.h"

#include <QString>

#include <functional>
#include <memory>

// One subscription to the real-time hub over server-sent events. When the
// running stream ends, breaks or sends more than an event can hold, the
// client subscribes again by itself after a wait that grows while streams
// keep ending soon (sending the id of the last event received, so the hub
// can replay what was missed); when subscribing fails, it reports the error
// and ends.
class MercureHubClient {
public:
    using OnEvent = std::function<void(const RealTimeEvent&)>;
    using OnError = std::function<void(const QString& reason)>;

    virtual ~MercureHubClient() = default;

    // Subscribes. Events reach `onEvent` in order; `onError` gets the reason
    // a subscription could not be made (never a credential), after which the
    // client ends. Both run on the event loop, never inside this call.
    virtual void listen(OnEvent onEvent, OnError onError) = 0;

    // Ends the subscription at once; nothing is delivered afterwards.
    virtual void cancel() = 0;

    // The id of the last event received ("" when none).
    virtual QString lastEventId() const = 0;
};

// Builds a client for a configuration; `lastEventId`, when not empty, is
// sent with the first subscription too.
using MercureHubClientFactory =
    std::function<std::shared_ptr<MercureHubClient>(const RealTimeConfiguration& config, const QString& lastEventId)>;
