#pragma once

#include "data/mercure_rt/mercure_rt_manager.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <vector>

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
    void subscribeConversation(EventCallback callback) override { conversation.push_back(std::move(callback)); }
    void unsubscribeConversation() override { conversation.clear(); }
    void subscribeMessage(EventCallback callback) override { messageList.push_back(std::move(callback)); }
    void unsubscribeMessage() override { messageList.clear(); }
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
        for (const auto& c : std::vector<EventCallback>(conversation)) c(event);
        for (const auto& c : std::vector<EventCallback>(messageList)) c(event);
    }

    BehaviorSubject<RealTimeEvent> global;
    std::vector<EventCallback> conversation;
    std::vector<EventCallback> messageList;
};
