#pragma once

#include "domain/models/real_time_configuration.h"
#include "domain/models/real_time_event.h"

#include <QString>

#include <functional>
#include <memory>

// One subscription to the real-time hub over server-sent events. When the
// running stream ends, breaks or sends more than an event can hold, or when
// subscribing fails, the client subscribes again by itself after a wait that
// grows while attempts keep failing or streams keep ending soon (sending the
// id of the last event received, so the hub can replay what was missed).
// Only an address it cannot subscribe to, a hub that sends it to another
// origin, or (for a listener that takes refusals) a hub that refuses the
// subscriber token, ends it.
class MercureHubClient {
public:
    // The hub refused the subscriber token (401 or 403).
    struct Refusal {
        int status = 0;
    };

    using OnEvent = std::function<void(const RealTimeEvent&)>;
    using OnError = std::function<void(const QString& reason)>;
    using OnRefused = std::function<void(const Refusal&)>;

    virtual ~MercureHubClient() = default;

    // Subscribes. Events reach `onEvent` in order; `onError` gets the reason
    // each subscription could not be made (never a credential). With
    // `onRefused`, a subscription the hub refuses for its token ends the
    // client and reaches `onRefused` alone, since trying the same token again
    // cannot help; without it, it is an error tried again like the others.
    // All run on the event loop, never inside this call.
    virtual void listen(OnEvent onEvent, OnError onError, OnRefused onRefused = {}) = 0;

    // Ends the subscription at once; nothing is delivered afterwards.
    virtual void cancel() = 0;

    // True while the client waits between attempts that keep failing (or
    // streams that keep ending soon), or makes one: it keeps its own growing
    // wait, which a new client would start again from nothing.
    virtual bool recovering() const = 0;

    // The id of the last event received ("" when none).
    virtual QString lastEventId() const = 0;

    // True once the hub accepted a subscription of this client: its token
    // worked.
    virtual bool wasAccepted() const = 0;
};

// Builds a client for a configuration; `lastEventId`, when not empty, is
// sent with the first subscription too.
using MercureHubClientFactory =
    std::function<std::shared_ptr<MercureHubClient>(const RealTimeConfiguration& config, const QString& lastEventId)>;
