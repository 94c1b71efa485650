#pragma once

#include "data/mercure_rt/mercure_rt_manager.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <map>

// A real-time manager that records its calls; deliver() hands an event to
// the global stream and to the subscribed screens, as the hub would.
class FakeMercureRTManager : public MercureRTManager {
public:
    int subscribeTopicsCalls = 0;
    int changeDomainCalls = 0;
    int stopCalls = 0;
    bool stopped = false;

    void subscribeTopics(std::function<void(bool)> done = {}) override
    {
        ++subscribeTopicsCalls;
        stopped = false;
        if (done) QMetaObject::invokeMethod(QCoreApplication::instance(), [done] { done(true); }, Qt::QueuedConnection);
    }
    void changeDomain(std::function<void()> done = {}) override
    {
        ++changeDomainCalls;
        stopped = false;
        if (done) QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
    }
    BehaviorSubject<RealTimeEvent>& eventGlobalStream() override { return global; }
    ListenerId subscribeConversation(EventCallback callback) override
    {
        conversation.emplace(++lastListener, std::move(callback));
        return lastListener;
    }
    void unsubscribeConversation(ListenerId id) override { conversation.erase(id); }
    ListenerId subscribeMessage(EventCallback callback) override
    {
        messageList.emplace(++lastListener, std::move(callback));
        return lastListener;
    }
    void unsubscribeMessage(ListenerId id) override { messageList.erase(id); }
    void stop() override
    {
        ++stopCalls;
        stopped = true;
        global.reset();
        conversation.clear();
        messageList.clear();
    }

    void deliver(const RealTimeEvent& event)
    {
        if (stopped) return;
        global.add(event);
        for (const auto& [id, c] : std::map<ListenerId, EventCallback>(conversation)) c(event);
        for (const auto& [id, c] : std::map<ListenerId, EventCallback>(messageList)) c(event);
    }

    BehaviorSubject<RealTimeEvent> global;
    std::map<ListenerId, EventCallback> conversation;
    std::map<ListenerId, EventCallback> messageList;
    ListenerId lastListener = 0;
};
