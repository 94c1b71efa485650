#include "data/network/same_origin_redirect.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr const char* kRefusedProperty = "quorvixRedirectRefused";

int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https")) return url.port(443);
    if (scheme == QLatin1String("http")) return url.port(80);
    return url.port();
}

} // namespace

void SameOriginRedirect::prepare(QNetworkRequest& request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
}

void SameOriginRedirect::watch(QNetworkReply* reply, std::function<void()> refused)
{
    // The origin of the request as it was sent, before any redirect.
    const QUrl origin = reply->url();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin, refused](const QUrl& target) {
        if (sameOrigin(origin, target)) {
            emit reply->redirectAllowed();
            return;
        }
        reply->setProperty(kRefusedProperty, true);
        if (refused) refused();
        if (reply->isRunning()) reply->abort();
    });
}

bool SameOriginRedirect::wasRefused(const QNetworkReply* reply)
{
    return reply->property(kRefusedProperty).toBool();
}

bool SameOriginRedirect::sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.isValid() && b.isValid() && !a.host().isEmpty() &&
           a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}
