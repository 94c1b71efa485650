#include "ui/message/avatar_photos_impl.h"

#include "data/network/bounded_reply.h"
#include "data/network/same_origin_redirect.h"
#include "ui/media_manager/picture_decoder.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

AvatarPhotosImpl::AvatarPhotosImpl(SslSource ssl, NetworkFactory network)
    : AvatarPhotosImpl(std::move(ssl), std::move(network), Limits())
{
}

AvatarPhotosImpl::AvatarPhotosImpl(SslSource ssl, NetworkFactory network, Limits limits)
    : sslSource_(std::move(ssl)),
      limits_(limits),
      nam_(network ? network() : std::make_unique<QNetworkAccessManager>()),
      context_(std::make_unique<QObject>()),
      photos_(std::max(1, limits.maxPhotos)),
      failures_(std::max(1, limits.maxFailures))
{
}

AvatarPhotosImpl::~AvatarPhotosImpl()
{
    // The answers still awaited go nowhere: their receiver goes first.
    context_.reset();
    for (QNetworkReply* reply : std::as_const(loading_)) reply->abort();
    settled_.close();
}

bool AvatarPhotosImpl::isFetchable(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.isRelative() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QImage AvatarPhotosImpl::photo(const QString& address, qreal devicePixelRatio)
{
    if (address.isEmpty()) return {};
    if (const QImage* hit = photos_.object(address)) return *hit;
    if (loading_.contains(address) || decoding_.contains(address) || failures_.contains(address)) return {};
    if (waiting_.contains(address)) {
        // Asked again: its row is in view now, its turn comes first.
        waitingOrder_.removeOne(address);
        waitingOrder_.append(address);
        return {};
    }
    if (!isFetchable(address)) {
        // Refused without a fetch, and without a word: the person icon
        // already shows.
        failures_.insert(address, new bool(true));
        return {};
    }
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    waiting_.insert(address, static_cast<int>(std::ceil(kSide * dpr)));
    waitingOrder_.append(address);
    while (waitingOrder_.size() > std::max(1, limits_.maxWaiting)) waiting_.remove(waitingOrder_.takeFirst());
    startWaiting();
    return {};
}

void AvatarPhotosImpl::startWaiting()
{
    while (loading_.size() < std::max(1, limits_.maxFetches) && !waitingOrder_.isEmpty()) {
        const QString address = waitingOrder_.takeLast();
        fetch(address, waiting_.take(address));
    }
}

Subscription AvatarPhotosImpl::settled(std::function<void(const QString& address)> settled)
{
    return settled_.listen(std::move(settled));
}

void AvatarPhotosImpl::fetch(const QString& address, int side)
{
    QNetworkRequest request(QUrl(address, QUrl::StrictMode));
    if (!ssl_) {
        ssl_ = sslSource_ ? sslSource_() : QSslConfiguration::defaultConfiguration();
        ssl_->setPeerVerifyMode(QSslSocket::VerifyPeer);
    }
    request.setSslConfiguration(*ssl_);
    request.setTransferTimeout(limits_.timeoutMs);
    // Nothing of the service's session goes to the photo's host.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Accept", "image/*");
    SameOriginRedirect::prepare(request);

    QNetworkReply* reply = nam_->get(request);
    loading_.insert(address, reply);
    SameOriginRedirect::watch(reply);
    const auto answer = std::make_shared<QByteArray>();
    BoundedReply::read(reply, limits_.maxBytes, answer);
    // A host that answers slowly, a byte at a time, ends here too.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] {
        if (reply->isRunning()) reply->abort();
    });
    deadline->start(limits_.timeoutMs);
    QObject::connect(reply, &QNetworkReply::finished, context_.get(), [this, reply, address, side, answer] {
        finished(reply, address, side, *answer);
    });
}

void AvatarPhotosImpl::finished(QNetworkReply* reply, const QString& address, int side, const QByteArray& answer)
{
    reply->deleteLater();
    loading_.remove(address);
    // The next one's turn, before the listeners hear of this one.
    startWaiting();
    QByteArray bytes = answer;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (SameOriginRedirect::wasRefused(reply) || !BoundedReply::finish(reply, limits_.maxBytes, bytes) ||
        reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        fail(address);
        return;
    }
    // Decoded by the pictures' decoder, straight to the avatar's square; the
    // answer comes back on the UI thread while this object lives (it goes
    // to the context).
    decoding_.insert(address);
    PictureDecoder::decode(bytes, side, context_.get(), [this, address](const PictureDecoder::Picture& picture) {
        decoding_.remove(address);
        if (picture.image.isNull()) {
            fail(address);
            return;
        }
        photos_.insert(address, new QImage(picture.image));
        settled_.add(address);
    }, PictureDecoder::Fit::cover);
}

void AvatarPhotosImpl::fail(const QString& address)
{
    failures_.insert(address, new bool(true));
    settled_.add(address);
}
