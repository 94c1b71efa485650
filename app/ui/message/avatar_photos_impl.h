#pragma once

#include "ui/message/avatar_photos.h"
#include "utils/rx/publish_subject.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QSslConfiguration>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Loads profile photos over HTTPS (no other scheme is fetched) with TLS
// verified, redirects followed only within the photo's origin, no
// credentials of the service (a photo lives on another host), a deadline
// and a size limit that aborts the answer as it arrives. A photo is decoded
// by PictureDecoder (JPEG and PNG by their content, refused by the size its
// header announces, on the decoder's own threads) straight to the avatar's
// square. Loaded photos are kept in memory, a bounded number of them; an
// address that failed is remembered (a bounded number of them too) and not
// fetched again, so scrolling past it sends nothing.
class AvatarPhotosImpl : public AvatarPhotos {
public:
    using NetworkFactory = std::function<std::unique_ptr<QNetworkAccessManager>()>;
    // Gives the TLS configuration; asked at the first fetch.
    using SslSource = std::function<QSslConfiguration()>;

    struct Limits {
        qint64 maxBytes = qint64(2) << 20;
        // The whole fetch, redirects included.
        int timeoutMs = 20000;
        int maxPhotos = 300;
        int maxFailures = 2000;
        // Fetches at once; the others wait, the latest asked first (the
        // rows in view now), and the oldest of too many waiting are let go
        // (asked again when their rows are painted again).
        int maxFetches = 6;
        int maxWaiting = 100;
    };

    // `network` builds the HTTP client (a plain QNetworkAccessManager when
    // empty).
    explicit AvatarPhotosImpl(SslSource ssl, NetworkFactory network = {});
    AvatarPhotosImpl(SslSource ssl, NetworkFactory network, Limits limits);
    ~AvatarPhotosImpl() override;
    AvatarPhotosImpl(const AvatarPhotosImpl&) = delete;
    AvatarPhotosImpl& operator=(const AvatarPhotosImpl&) = delete;

    QImage photo(const QString& address, qreal devicePixelRatio) override;
    Subscription settled(std::function<void(const QString& address)> settled) override;

    // An absolute https address with a host; nothing else is fetched.
    static bool isFetchable(const QString& address);
    // Fetches under way, and those waiting for their turn.
    int pending() const { return static_cast<int>(loading_.size() + waiting_.size()); }
    int fetching() const { return static_cast<int>(loading_.size()); }

private:
    // Starts waiting fetches while fewer than maxFetches are under way.
    void startWaiting();
    void fetch(const QString& address, int side);
    void finished(QNetworkReply* reply, const QString& address, int side, const QByteArray& answer);
    void fail(const QString& address);

    SslSource sslSource_;
    std::optional<QSslConfiguration> ssl_;
    Limits limits_;
    std::unique_ptr<QNetworkAccessManager> nam_;
    std::unique_ptr<QObject> context_;
    QCache<QString, QImage> photos_;
    QCache<QString, bool> failures_;
    QHash<QString, QNetworkReply*> loading_;
    QSet<QString> decoding_;  // fetched, being decoded
    // Addresses waiting for their turn, the latest asked last, with the side
    // to decode them to.
    QList<QString> waitingOrder_;
    QHash<QString, int> waiting_;
    PublishSubject<QString> settled_;
};
