#pragma once

#include "data/mercure_rt/mercure_hub_client.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "data/mercure_rt/reconnection_backoff.h"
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
//
// A hub that refuses the subscriber token (401, 403) is not asked again with
// it: the service is asked at once whether the session goes on (SessionCheck).
// A session the service ended is signed out on the way (the check's requests
// raise the sign-out); one that goes on is subscribed again with the
// configuration the service gave now, from the last event received. Should
// the hub go on refusing the session, each further check waits as
// ReconnectionBackoff says, and it is logged once until a subscription is
// accepted again.
class MercureRTManagerImpl : public MercureRTManager {
public:
    static constexpr int kRebuildIntervalMs = 120000;

    // Asks the service, through the authorised requests (which renew the
    // access token when they can), whether the session goes on, storing the
    // real-time configuration it gives now; `answer` gets true when it does.
    using SessionCheck = std::function<void(std::function<void(bool alive)> answer)>;

    // The session check after a refusal and the wait between checks; every
    // member left empty uses the process's own (without a check, the stored
    // configuration is subscribed again).
    struct Refusals {
        SessionCheck sessionCheck;
        std::unique_ptr<OneShotTimer> timer;
        std::function<double()> random;  // in [0, 1)
    };

    MercureRTManagerImpl(std::shared_ptr<UserDao> userDao, std::shared_ptr<Logger> logger,
                         MercureHubClientFactory clientFactory, std::unique_ptr<OneShotTimer> rebuildTimer,
                         Refusals refusals = {});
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
    // A refused subscription waits for the session check or for the next one.
    bool refusalPending() const { return checking_ || refusalTimer_->isActive(); }

    static QStringList messageTopics(const QStringList& topics);

private:
    using ScreenStream = BehaviorSubject<std::optional<RealTimeEvent>>;
    struct Screen {
        std::unique_ptr<ScreenStream> stream = std::make_unique<ScreenStream>();
        std::map<ListenerId, Subscription> listeners;
    };

    bool setUp();
    void listenTo(std::shared_ptr<MercureHubClient> client);
    void onRefused(const MercureHubClient::Refusal& refusal);
    void checkSession();
    void checkSessionLater();
    void subscribeAgainAfterCheck();
    // Ends a run of refusals: the next refusal asks the service at once.
    void endRefusals();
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
    SessionCheck sessionCheck_;
    std::unique_ptr<OneShotTimer> refusalTimer_;
    std::function<double()> random_;
    ReconnectionBackoff refusalBackoff_;
    // Refusals since the last subscription the hub accepted (or set-up).
    int refusals_ = 0;
    bool saidRefusing_ = false;
    bool checking_ = false;
    // Moves on at every set-up and sign-out: a check asked before is ignored.
    quint64 generation_ = 0;
    BehaviorSubject<RealTimeEvent> global_;
    Screen conversation_;
    Screen messageList_;
    ListenerId nextListener_ = 1;
    QObject context_;
};
