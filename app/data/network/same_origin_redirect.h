#pragma once

#include <QUrl>

#include <functional>

class QNetworkReply;
class QNetworkRequest;

// The redirect rule of the requests that carry credentials (the REST
// transport and the real-time hub's subscription): a redirect is followed
// only within the origin of the request (same scheme, host and port), where
// its bearer token, cookie and body may go again. A redirect to any other
// origin is refused before anything is sent there, and the reply is aborted.
class SameOriginRedirect {
public:
    // Makes each redirect of the request wait for the check of watch().
    static void prepare(QNetworkRequest& request);
    // Checks every redirect of `reply`, sent with a prepared request. One
    // within the request's origin is followed. Any other is refused:
    // wasRefused() holds from then on, `refused` runs (when set), and the
    // reply is aborted, unless `refused` already ended it.
    static void watch(QNetworkReply* reply, std::function<void()> refused = {});
    // True once a redirect of `reply` was refused.
    static bool wasRefused(const QNetworkReply* reply);
    // Same scheme, host and port; a port that is not written is the
    // scheme's own (443 for https, 80 for http).
    static bool sameOrigin(const QUrl& a, const QUrl& b);
};
