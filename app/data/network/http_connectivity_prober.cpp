#include "data/network/http_connectivity_prober.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

HttpConnectivityProber::HttpConnectivityProber(QSslConfiguration ssl, int timeoutMs)
    : HttpConnectivityProber(SslSource([ssl = std::move(ssl)] { return ssl; }), timeoutMs)
{
}

HttpConnectivityProber::HttpConnectivityProber(SslSource ssl, int timeoutMs)
    : sslSource_(std::move(ssl)), timeoutMs_(timeoutMs)
{
}

void HttpConnectivityProber::probe(const QString& url, std::function<void(std::optional<int>)> done)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme() != QLatin1String("https")) {
        QMetaObject::invokeMethod(&context_, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // A fresh client per probe: no connection is reused from an earlier one.
    auto* nam = new QNetworkAccessManager(&context_);
    QNetworkRequest request(address);
    if (!ssl_) ssl_ = sslSource_ ? sslSource_() : QSslConfiguration::defaultConfiguration();
    request.setSslConfiguration(*ssl_);
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    auto stopwatch = std::make_shared<QElapsedTimer>();
    stopwatch->start();
    QNetworkReply* reply = nam->head(request);
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] { reply->abort(); });
    deadline->start(timeoutMs_);
    QObject::connect(reply, &QNetworkReply::finished, nam, [reply, nam, stopwatch, done] {
        const qint64 elapsed = stopwatch->elapsed();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        reply->readAll();
        reply->deleteLater();
        nam->deleteLater();
        if (status.isValid() && status.toInt() > 0 && status.toInt() < 500) done(static_cast<int>(elapsed));
        else done(std::nullopt);
    });
}
