#pragma once

#include "domain/models/real_time_event.h"
#include "utils/rx/behavior_subject.h"

#include <functional>

// The subscription to the real-time hub of the signed-in account: conversation
// events (new messages, conversation changes) for the home shell, the
// conversation list and the open conversation. The subscription is rebuilt
// every 120 seconds from the first subscribeTopics() until stop().
class MercureRTManager {
public:
    using EventCallback = std::function<void(const RealTimeEvent&)>;
    // Names one screen listener, for ending just that one.
    using ListenerId = quint64;

    virtual ~MercureRTManager() = default;

    // Sets up from the stored real-time configuration, starts the 120 s
    // rebuild when it is not running, and subscribes. `done` gets true in
    // every case (failures are only logged), on the event loop.
    virtual void subscribeTopics(std::function<void(bool)> done = {}) = 0;

    // After a domain change stored the new configuration: sets up again from
    // it and subscribes. `done` runs on the event loop.
    virtual void changeDomain(std::function<void()> done = {}) = 0;

    // Every event received; a new listener gets the latest event first.
    // Read it again after stop(): the stream itself stays, but forgets its
    // latest event.
    virtual BehaviorSubject<RealTimeEvent>& eventGlobalStream() = 0;

    // An open conversation: `callback` gets every event from now on, until
    // unsubscribeConversation() with the id returned here. Two conversations
    // can be open at once (the list's pane and a notification's page): each
    // subscribe adds a listener, and ending one leaves the others listening.
    virtual ListenerId subscribeConversation(EventCallback callback) = 0;
    virtual void unsubscribeConversation(ListenerId id) = 0;

    // The same for the conversation list.
    virtual ListenerId subscribeMessage(EventCallback callback) = 0;
    virtual void unsubscribeMessage(ListenerId id) = 0;

    // Sign-out: stops the rebuild, cancels the subscription, forgets the
    // configuration held and the latest event, and ends the conversation and
    // conversation-list listeners. Nothing is delivered afterwards until a
    // new subscribeTopics() (or changeDomain()).
    virtual void stop() = 0;
};
