#include "data/mercure_rt/mercure_rt_manager_impl.h"

#include "data/dao/user_dao.h"
#include "domain/exceptions/app_error.h"
#include "utils/logger.h"
#include "utils/one_shot_timer_impl.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>

MercureRTManagerImpl::MercureRTManagerImpl(std::shared_ptr<UserDao> userDao, std::shared_ptr<Logger> logger,
                                           MercureHubClientFactory clientFactory,
                                           std::unique_ptr<OneShotTimer> rebuildTimer, Refusals refusals)
    : userDao_(std::move(userDao)),
      logger_(std::move(logger)),
      clientFactory_(std::move(clientFactory)),
      rebuildTimer_(std::move(rebuildTimer)),
      sessionCheck_(std::move(refusals.sessionCheck)),
      refusalTimer_(std::move(refusals.timer)),
      random_(std::move(refusals.random)),
      refusalBackoff_(random_)
{
    if (!refusalTimer_) refusalTimer_ = std::make_unique<OneShotTimerImpl>();
}

MercureRTManagerImpl::~MercureRTManagerImpl()
{
    rebuildTimer_->cancel();
    refusalTimer_->cancel();
    if (current_) current_->cancel();
}

QStringList MercureRTManagerImpl::messageTopics(const QStringList& topics)
{
    QStringList kept;
    for (const QString& t : topics) {
        if (t.contains(QLatin1String("messages")) || t.contains(QLatin1String("conversation-message"))) kept << t;
    }
    return kept;
}

void MercureRTManagerImpl::subscribeTopics(std::function<void(bool)> done)
{
    const bool ready = setUp();
    if (!loopStarted_) {
        loopStarted_ = true;
        scheduleRebuild();
    }
    if (ready) {
        endRefusals();
        cancelCurrent();
        listenTo(std::move(built_));
    }
    if (done) later([done] { done(true); });
}

void MercureRTManagerImpl::changeDomain(std::function<void()> done)
{
    if (setUp()) {
        endRefusals();
        cancelCurrent();
        listenTo(std::move(built_));
    }
    if (done) later(std::move(done));
}

bool MercureRTManagerImpl::setUp()
{
    built_.reset();
    try {
        config_ = userDao_->getRealTimeConfiguration();
    } catch (...) {
        config_.reset();
        logger_->error(QStringLiteral("[Mercure] set-up failed: ") + AppError::current().describe());
        return false;
    }
    if (!config_) {
        logger_->log(QStringLiteral("[Mercure] no real-time configuration stored"));
        return false;
    }
    config_->topics = messageTopics(config_->topics);
    qDebug().noquote() << QStringLiteral("[Mercure] subscribed to %1 topics").arg(config_->topics.size());
    // A new subscription starts from now: the previous account or domain's
    // last event id means nothing to it.
    lastEventId_.clear();
    try {
        built_ = clientFactory_(*config_, QString());
    } catch (...) {
        logger_->error(QStringLiteral("[Mercure] set-up failed: ") + AppError::current().describe());
        return false;
    }
    return built_ != nullptr;
}

void MercureRTManagerImpl::listenTo(std::shared_ptr<MercureHubClient> client)
{
    if (!client) return;
    current_ = client;
    MercureHubClient* const self = client.get();
    client->listen(
        [this, self](const RealTimeEvent& event) {
            if (current_.get() == self) fanOut(event);
        },
        [this, self](const QString& reason) {
            if (current_.get() == self) logger_->log(QStringLiteral("[Mercure] subscription failed: ") + reason);
        },
        [this, self](const MercureHubClient::Refusal& refusal) {
            if (current_.get() == self) onRefused(refusal);
        });
}

void MercureRTManagerImpl::onRefused(const MercureHubClient::Refusal& refusal)
{
    // The refused client has ended; its last event id is kept for the next one.
    cancelCurrent();
    if (refusals_++ == 0) {
        logger_->log(QStringLiteral("[Mercure] the hub refused the subscription (status %1): asking the service "
                                    "whether the session goes on")
                         .arg(refusal.status));
        checkSession();
        return;
    }
    // Refused again with what the service gave after its answer.
    if (!saidRefusing_) {
        saidRefusing_ = true;
        logger_->log(QStringLiteral("[Mercure] the hub keeps refusing the subscription (status %1) of a session the "
                                    "service keeps: asking again at growing waits")
                         .arg(refusal.status));
    }
    checkSessionLater();
}

void MercureRTManagerImpl::checkSession()
{
    if (!sessionCheck_) {
        subscribeAgainAfterCheck();
        return;
    }
    checking_ = true;
    const quint64 generation = generation_;
    const QPointer<QObject> guard(&context_);
    auto answer = [this, guard, generation](bool alive) {
        if (!guard || generation != generation_ || !checking_) return;
        checking_ = false;
        // A session the service ended is being signed out; one it could
        // not answer about is asked again later.
        if (alive) subscribeAgainAfterCheck();
        else checkSessionLater();
    };
    try {
        sessionCheck_([guard, answer](bool alive) {
            // Answered on the event loop, never inside the check's call.
            if (guard) QMetaObject::invokeMethod(guard.data(), [answer, alive] { answer(alive); }, Qt::QueuedConnection);
        });
    } catch (...) {
        logger_->log(QStringLiteral("[Mercure] the session could not be checked: ") + AppError::current().describe());
        checking_ = false;
        checkSessionLater();
    }
}

void MercureRTManagerImpl::checkSessionLater()
{
    refusalTimer_->start(refusalBackoff_.nextDelay(std::nullopt, 0), [this] { checkSession(); });
}

void MercureRTManagerImpl::subscribeAgainAfterCheck()
{
    std::optional<RealTimeConfiguration> stored;
    try {
        stored = userDao_->getRealTimeConfiguration();
    } catch (...) {
        logger_->error(QStringLiteral("[Mercure] set-up failed: ") + AppError::current().describe());
    }
    if (!stored) {
        // Signed out meanwhile: nothing to subscribe with.
        config_.reset();
        return;
    }
    stored->topics = messageTopics(stored->topics);
    config_ = std::move(*stored);
    try {
        // The same session: it continues from the last event received.
        listenTo(clientFactory_(*config_, lastEventId_));
    } catch (...) {
        logger_->log(QStringLiteral("[Mercure] subscribing again failed: ") + AppError::current().describe());
    }
}

void MercureRTManagerImpl::endRefusals()
{
    ++generation_;
    checking_ = false;
    refusalTimer_->cancel();
    refusals_ = 0;
    saidRefusing_ = false;
    refusalBackoff_ = ReconnectionBackoff(random_);
}

void MercureRTManagerImpl::cancelCurrent()
{
    if (!current_) return;
    const QString id = current_->lastEventId();
    if (!id.isEmpty()) lastEventId_ = id;
    // Its token worked: whatever the hub refused before is over, whichever
    // client the next refusal comes to.
    if (current_->wasAccepted()) endRefusals();
    current_->cancel();
    // Dropped on the event loop: this may run inside the client's own delivery.
    later([old = std::move(current_)] {});
    current_.reset();
}

void MercureRTManagerImpl::scheduleRebuild()
{
    rebuildTimer_->start(kRebuildIntervalMs, [this] { rebuild(); });
}

void MercureRTManagerImpl::rebuild()
{
    // A client backing off from a hub that keeps failing is left to its
    // wait: a new one would contact the hub at once and start the wait again.
    // Nor is a refused subscription waiting for the service's word.
    if (refusalPending() || (current_ && current_->recovering())) {
        scheduleRebuild();
        return;
    }
    if (config_) {
        cancelCurrent();
        try {
            // Continues from the last event received, so that nothing
            // published while the subscriptions change hands is missed.
            listenTo(clientFactory_(*config_, lastEventId_));
        } catch (...) {
            logger_->log(QStringLiteral("[Mercure] rebuild failed: ") + AppError::current().describe());
        }
    }
    scheduleRebuild();
}

void MercureRTManagerImpl::fanOut(const RealTimeEvent& event)
{
    global_.add(event);
    if (!conversation_.stream->isClosed()) conversation_.stream->add(event);
    if (!messageList_.stream->isClosed()) messageList_.stream->add(event);
}

MercureRTManager::ListenerId MercureRTManagerImpl::subscribeScreen(Screen& screen, EventCallback callback)
{
    if (screen.stream->isClosed()) {
        screen.listeners.clear();
        screen.stream = std::make_unique<ScreenStream>();
    }
    screen.stream->add(std::nullopt);
    const ListenerId id = nextListener_++;
    screen.listeners.emplace(id, screen.stream->listen([this, callback](const std::optional<RealTimeEvent>& event) {
        if (!event) return;
        try {
            callback(*event);
        } catch (...) {
            logger_->log(QStringLiteral("[Mercure] listener failed: ") + AppError::current().describe());
        }
    }));
    return id;
}

void MercureRTManagerImpl::endListener(Screen& screen, ListenerId id)
{
    // Ending the Subscription stops that listener; the stream closes with
    // its last one.
    screen.listeners.erase(id);
    if (screen.listeners.empty()) closeScreen(screen);
}

void MercureRTManagerImpl::closeScreen(Screen& screen)
{
    screen.stream->close();
    screen.listeners.clear();
}

MercureRTManager::ListenerId MercureRTManagerImpl::subscribeConversation(EventCallback callback)
{
    return subscribeScreen(conversation_, std::move(callback));
}

void MercureRTManagerImpl::unsubscribeConversation(ListenerId id)
{
    endListener(conversation_, id);
}

MercureRTManager::ListenerId MercureRTManagerImpl::subscribeMessage(EventCallback callback)
{
    return subscribeScreen(messageList_, std::move(callback));
}

void MercureRTManagerImpl::unsubscribeMessage(ListenerId id)
{
    endListener(messageList_, id);
}

void MercureRTManagerImpl::stop()
{
    loopStarted_ = false;
    rebuildTimer_->cancel();
    endRefusals();
    cancelCurrent();
    built_.reset();
    config_.reset();
    lastEventId_.clear();
    global_.reset();
    closeScreen(conversation_);
    closeScreen(messageList_);
}

void MercureRTManagerImpl::later(std::function<void()> action)
{
    QMetaObject::invokeMethod(&context_, std::move(action), Qt::QueuedConnection);
}
