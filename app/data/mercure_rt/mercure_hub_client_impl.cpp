#include "data/mercure_rt/mercure_hub_client_impl.h"

#include "data/network/api_route.h"
#include "data/network/same_origin_redirect.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

MercureHubClientImpl::MercureHubClientImpl(RealTimeConfiguration config, QSslConfiguration ssl, QString lastEventId,
                                           NetworkFactory network)
    : config_(std::move(config)),
      ssl_(std::move(ssl)),
      initialLastEventId_(std::move(lastEventId)),
      networkFactory_(std::move(network))
{
    reconnect_.setSingleShot(true);
    QObject::connect(&reconnect_, &QTimer::timeout, &context_, [this] { subscribe(); });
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

void MercureHubClientImpl::listen(OnEvent onEvent, OnError onError)
{
    onEvent_ = std::move(onEvent);
    onError_ = std::move(onError);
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
    reconnect_.stop();
    onEvent_ = nullptr;
    onError_ = nullptr;
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        QObject::disconnect(reply, nullptr, &context_, nullptr);
        reply->abort();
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
    if (status != 200) {
        fail(QStringLiteral("the hub answered status ") + QString::number(status));
        return false;
    }
    if (!type.startsWith(QLatin1String("text/event-stream"))) {
        fail(QStringLiteral("the hub answered content type ") + type);
        return false;
    }
    accepted_ = true;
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
            fail(QStringLiteral("no connection to the hub: ") + reply->errorString());
            return;
        }
    }
    if (reply->bytesAvailable() > 0) onReadyRead();
    if (ended_) return;
    reply_ = nullptr;
    reply->deleteLater();
    // The hub ended the stream, or it broke: subscribe again at once, or
    // after the reconnection time the hub announced.
    reconnect_.start(parser_.reconnectionTime().value_or(0));
}

void MercureHubClientImpl::fail(const QString& reason)
{
    if (ended_) return;
    OnError onError = std::move(onError_);
    cancel();
    if (onError) onError(reason);
}
