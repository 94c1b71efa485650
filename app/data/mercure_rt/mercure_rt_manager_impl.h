#pragma once

#include "data/mercure_rt/mercure_hub_client.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "utils/one_shot_timer.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class Logger;
class UserDao;

// MercureRTManager on the stored real-time configuration. Only topics about
// messages ("messages", "conversation-message") are subscribed. Every event
// goes to the global stream, then to the open conversation, then to the
// conversation list. Every 120 s the subscription is rebuilt from the
// configuration held, continuing from the last event received, unless the
// running client is backing off from a hub that keeps failing.
class MercureRTManagerImpl : public MercureRTManager {
public:
    static constexpr int kRebuildIntervalMs = 120000;

    MercureRTManagerImpl(std::shared_ptr<UserDao> userDao, std::shared_ptr<Logger> logger,
                         MercureHubClientFactory clientFactory, std::unique_ptr<OneShotTimer> rebuildTimer);
    ~MercureRTManagerImpl() override;

    void subscribeTopics(std::function<void(bool)> done = {}) override;
    void changeDomain(std::function<void()> done = {}) override;
    BehaviorSubject<RealTimeEvent>& eventGlobalStream() override { return global_; }
    ListenerId subscribeConversation(EventCallback callback) override;
    void unsubscribeConversation(ListenerId id) override;
    ListenerId subscribeMessage(EventCallback callback) override;
    void unsubscribeMessage(ListenerId id) override;
    void stop() override;

    // The configuration held, with its topics narrowed; absent before the
    // first set-up and after stop().
    const std::optional<RealTimeConfiguration>& configuration() const { return config_; }
    bool rebuildRunning() const { return loopStarted_; }

    static QStringList messageTopics(const QStringList& topics);

private:
    using ScreenStream = BehaviorSubject<std::optional<RealTimeEvent>>;
    struct Screen {
        std::unique_ptr<ScreenStream> stream = std::make_unique<ScreenStream>();
        std::map<ListenerId, Subscription> listeners;
    };

    bool setUp();
    void listenTo(std::shared_ptr<MercureHubClient> client);
    void cancelCurrent();
    void scheduleRebuild();
    void rebuild();
    void fanOut(const RealTimeEvent& event);
    ListenerId subscribeScreen(Screen& screen, EventCallback callback);
    void endListener(Screen& screen, ListenerId id);
    void closeScreen(Screen& screen);
    void later(std::function<void()> action);

    std::shared_ptr<UserDao> userDao_;
    std::shared_ptr<Logger> logger_;
    MercureHubClientFactory clientFactory_;
    std::unique_ptr<OneShotTimer> rebuildTimer_;
    std::optional<RealTimeConfiguration> config_;
    // Set-up built it; the next subscription listens to it.
    std::shared_ptr<MercureHubClient> built_;
    std::shared_ptr<MercureHubClient> current_;
    // The last event id of the subscription the rebuild replaces.
    QString lastEventId_;
    bool loopStarted_ = false;
    BehaviorSubject<RealTimeEvent> global_;
    Screen conversation_;
    Screen messageList_;
    ListenerId nextListener_ = 1;
    QObject context_;
};
