#include "data/mercure_rt/mercure_hub_client_impl.h"

#include "data/network/api_route.h"
#include "data/network/same_origin_redirect.h"
#include "utils/one_shot_timer_impl.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

MercureHubClientImpl::MercureHubClientImpl(RealTimeConfiguration config, QSslConfiguration ssl, QString lastEventId,
                                           NetworkFactory network, Reconnection reconnection)
    : config_(std::move(config)),
      ssl_(std::move(ssl)),
      initialLastEventId_(std::move(lastEventId)),
      networkFactory_(std::move(network)),
      reconnect_(std::move(reconnection.timer)),
      nowMs_(std::move(reconnection.nowMs)),
      backoff_(std::move(reconnection.random))
{
    if (!reconnect_) reconnect_ = std::make_unique<OneShotTimerImpl>();
    if (!nowMs_) nowMs_ = [] { return QDeadlineTimer::current().deadline(); };
}

MercureHubClientImpl::~MercureHubClientImpl()
{
    cancel();
    // This may run inside one of the reply's own signals: the client and its
    // reply go on the event loop.
    if (nam_) nam_.release()->deleteLater();
}

QUrl MercureHubClientImpl::subscriptionUrl(const RealTimeConfiguration& config, QString* error)
{
    const QUrl hub(config.mercureHub, QUrl::StrictMode);
    if (!hub.isValid() || hub.host().isEmpty() || !hub.path().startsWith(QLatin1Char('/'))) {
        if (error) *error = QStringLiteral("the hub address does not parse");
        return {};
    }
    // The subscriber token travels with every request: never in the clear.
    if (hub.scheme() != QLatin1String("https")) {
        if (error) *error = QStringLiteral("the hub address is not https");
        return {};
    }
    if (config.topics.isEmpty()) {
        if (error) *error = QStringLiteral("no topic to subscribe to");
        return {};
    }
    ApiRoute route("");
    for (const QString& topic : config.topics) route.query(QStringLiteral("topic"), topic);
    QString query = route.queryText();  // "?topic=..&topic=.."
    if (hub.hasQuery()) query.replace(0, 1, QLatin1Char('&'));
    const QUrl url = QUrl::fromEncoded(hub.toEncoded() + query.toLatin1(), QUrl::StrictMode);
    if (!url.isValid()) {
        if (error) *error = QStringLiteral("the subscription address does not parse");
        return {};
    }
    return url;
}

void MercureHubClientImpl::listen(OnEvent onEvent, OnError onError, OnRefused onRefused)
{
    onEvent_ = std::move(onEvent);
    onError_ = std::move(onError);
    onRefused_ = std::move(onRefused);
    QString error;
    url_ = subscriptionUrl(config_, &error);
    if (url_.isEmpty()) {
        QMetaObject::invokeMethod(&context_, [this, error] { fail(error); }, Qt::QueuedConnection);
        return;
    }
    nam_ = networkFactory_ ? networkFactory_() : std::make_unique<QNetworkAccessManager>();
    QMetaObject::invokeMethod(&context_, [this] { subscribe(); }, Qt::QueuedConnection);
}

void MercureHubClientImpl::cancel()
{
    ended_ = true;
    reconnect_->cancel();
    onEvent_ = nullptr;
    onError_ = nullptr;
    onRefused_ = nullptr;
    releaseReply();
}

void MercureHubClientImpl::releaseReply()
{
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        QObject::disconnect(reply, nullptr, &context_, nullptr);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
}

void MercureHubClientImpl::subscribe()
{
    if (ended_) return;
    accepted_ = false;
    parser_.restart();
    QNetworkRequest request(url_);
    request.setSslConfiguration(ssl_);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Authorization", "Bearer " + config_.token.toUtf8());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    SameOriginRedirect::prepare(request);
    // A subscription again sends the last id received, even when empty; a
    // new client sends the id it was given, if any.
    if (resubscribing_) request.setRawHeader("Last-Event-ID", parser_.lastEventId().toUtf8());
    else if (!initialLastEventId_.isEmpty()) request.setRawHeader("Last-Event-ID", initialLastEventId_.toUtf8());
    resubscribing_ = true;

    QNetworkReply* reply = nam_->get(request);
    reply_ = reply;
    // Qt stops reading from the connection while this much waits unread:
    // a hub that floods is read at the pace the events are handled.
    reply->setReadBufferSize(kReadBufferBytes);
    // The token goes to the hub's own origin only.
    SameOriginRedirect::watch(reply, [this] { fail(QStringLiteral("the hub redirected to another origin")); });
    QObject::connect(reply, &QNetworkReply::readyRead, &context_, [this] { onReadyRead(); });
    QObject::connect(reply, &QNetworkReply::finished, &context_, [this] { onFinished(); });
}

bool MercureHubClientImpl::checkAnswer()
{
    if (accepted_) return true;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString type = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
    if ((status == 401 || status == 403) && onRefused_) {
        refuse(status);
        return false;
    }
    if (status != 200) {
        retryLater(QStringLiteral("the hub answered status ") + QString::number(status));
        return false;
    }
    if (!type.startsWith(QLatin1String("text/event-stream"))) {
        retryLater(QStringLiteral("the hub answered content type ") + type);
        return false;
    }
    accepted_ = true;
    everAccepted_ = true;
    acceptedAtMs_ = nowMs_();
    return true;
}

void MercureHubClientImpl::onReadyRead()
{
    if (ended_ || !reply_ || !checkAnswer()) return;
    const std::vector<RealTimeEvent> events = parser_.feed(reply_->readAll());
    // A listener may cancel this client, or drop the last reference to it.
    const auto self = weak_from_this().lock();
    for (const RealTimeEvent& event : events) {
        if (ended_) return;
        if (onEvent_) onEvent_(event);
    }
    if (ended_ || !parser_.overflowed()) return;
    // A line or an event beyond any real one: the stream is dropped rather
    // than held, and opened again.
    releaseReply();
    reconnectLater();
}

void MercureHubClientImpl::onFinished()
{
    if (ended_ || !reply_) return;
    const auto self = weak_from_this().lock();
    QNetworkReply* reply = reply_;
    const bool wasAccepted = accepted_;
    if (!wasAccepted) {
        // Not even the answer's head arrived: the subscription failed.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0) {
            if (!checkAnswer()) return;
        } else {
            retryLater(QStringLiteral("no connection to the hub: ") + reply->errorString());
            return;
        }
    }
    if (reply->bytesAvailable() > 0) onReadyRead();
    // Ended, or dropped for going over a limit, while the rest was read.
    if (ended_ || reply_ != reply) return;
    reply_ = nullptr;
    reply->deleteLater();
    // The hub ended the stream, or it broke.
    reconnectLater();
}

void MercureHubClientImpl::reconnectLater()
{
    // A subscription the hub never accepted was up for no time at all.
    const qint64 upMs = accepted_ ? nowMs_() - acceptedAtMs_ : 0;
    reconnect_->start(backoff_.nextDelay(parser_.reconnectionTime(), upMs), [this] { subscribe(); });
}

bool MercureHubClientImpl::recovering() const
{
    if (ended_ || !backoff_.failing()) return false;
    return !(accepted_ && reply_ && nowMs_() - acceptedAtMs_ >= ReconnectionBackoff::kStableStreamMs);
}

void MercureHubClientImpl::retryLater(const QString& reason)
{
    if (ended_) return;
    const auto self = weak_from_this().lock();
    releaseReply();
    reconnectLater();
    // The listener may cancel this client: the next attempt is planned first.
    if (onError_) onError_(reason);
}

void MercureHubClientImpl::fail(const QString& reason)
{
    if (ended_) return;
    OnError onError = std::move(onError_);
    cancel();
    if (onError) onError(reason);
}

void MercureHubClientImpl::refuse(int status)
{
    if (ended_) return;
    const auto self = weak_from_this().lock();
    OnRefused onRefused = std::move(onRefused_);
    const Refusal refusal{status};
    cancel();
    if (onRefused) onRefused(refusal);
}
