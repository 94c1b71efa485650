#pragma once

#include "data/mercure_rt/mercure_hub_client.h"
#include "data/mercure_rt/reconnection_backoff.h"
#include "data/mercure_rt/server_sent_event_parser.h"
#include "utils/one_shot_timer.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// MercureHubClient on a streaming QNetworkReply: GET hub?topic=..&topic=..
// with "Accept: text/event-stream", "Cache-Control: no-cache", the
// subscriber token as bearer, and "Last-Event-ID" when subscribing again.
// The answer must be 200 with a text/event-stream body. A stream that ends,
// breaks or goes over the parser's limits, and a subscription that fails (no
// connection, TLS refused, another status or content type), is opened again
// after the wait ReconnectionBackoff gives; the wait grows while attempts
// keep failing. A 401 or 403 ends the client when its listener takes
// refusals. The reply reads at most kReadBufferBytes ahead of the events
// handled.
class MercureHubClientImpl : public MercureHubClient, public std::enable_shared_from_this<MercureHubClientImpl> {
public:
    using NetworkFactory = std::function<std::unique_ptr<QNetworkAccessManager>()>;

    // The timer, clock and randomness of the reconnection; every member left
    // empty uses the process's own.
    struct Reconnection {
        std::unique_ptr<OneShotTimer> timer;
        std::function<qint64()> nowMs;  // a monotonic clock
        std::function<double()> random; // in [0, 1)
    };

    // `network` builds the HTTP client (a plain QNetworkAccessManager when empty).
    MercureHubClientImpl(RealTimeConfiguration config, QSslConfiguration ssl, QString lastEventId = {},
                         NetworkFactory network = {}, Reconnection reconnection = {});
    ~MercureHubClientImpl() override;

    // Unread bytes of the stream Qt holds before it stops reading the connection.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    void listen(OnEvent onEvent, OnError onError, OnRefused onRefused = {}) override;
    void cancel() override;
    bool recovering() const override;
    bool wasAccepted() const override { return everAccepted_; }
    QString lastEventId() const override { return parser_.lastEventId(); }

    // The subscription address, or the reason it cannot be built.
    static QUrl subscriptionUrl(const RealTimeConfiguration& config, QString* error);

private:
    void subscribe();
    bool checkAnswer();
    void onReadyRead();
    void onFinished();
    void releaseReply();
    void reconnectLater();
    // Reports a failed subscription and plans the next one.
    void retryLater(const QString& reason);
    void fail(const QString& reason);
    // Ends the client for a token the hub refused.
    void refuse(int status);

    RealTimeConfiguration config_;
    QSslConfiguration ssl_;
    QUrl url_;
    QString initialLastEventId_;
    NetworkFactory networkFactory_;
    bool resubscribing_ = false;
    bool accepted_ = false;
    bool everAccepted_ = false;
    bool ended_ = false;
    OnEvent onEvent_;
    OnError onError_;
    OnRefused onRefused_;
    ServerSentEventParser parser_;
    std::unique_ptr<QNetworkAccessManager> nam_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<OneShotTimer> reconnect_;
    std::function<qint64()> nowMs_;
    ReconnectionBackoff backoff_;
    qint64 acceptedAtMs_ = 0;
    QObject context_;
};
