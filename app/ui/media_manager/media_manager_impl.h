#pragma once

#include "ui/media_manager/media_manager.h"

#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QObject;
class UserDao;

// The attachment cache on disk.
//
// Where: <application data>/downloads/media/<account>/, one owner-only folder
// per signed-in user and domain (<account> is a digest of both), inside the
// downloads folder that sign-out and a domain change remove. A file is named
// after a digest of the media id (the id, from outside, never becomes a path
// itself) and the extension MediaFileType allows for its type. A media
// without an id, or without a signed-in account, is never cached.
//
// Fetching: one GET of the media's own address, without the service's token,
// cookies or any header of ours; https only (http too where the rules allow
// it), every redirect checked the same way; stopped when no byte arrives for
// the stall time or the whole transfer passes its time, and when it announces
// or reaches more than the size limit. The body is written as it arrives to
// a hidden owner-only part file beside the final one, which takes the final
// name only once complete and not empty; a failed transfer, one still on its
// way when the program quits and one of a cache that goes leave nothing
// behind.
//
// Bounds: the requests for one file share one transfer; at most maxRunning
// transfers run at once, the others wait, the latest asked first (the tiles
// just shown are the ones in view), and a waiting request whose tile went
// away is withdrawn; a file announced or reaching more than askAboveBytes is
// fetched only when the user asked for it (a tile's own request stops there
// with waitsForUser and the announced size, and later ones of the process
// are told so without a request); the account's folder, every file in it
// counted (part files too), is held to cacheMaxBytes by removing the files
// used least recently. A file found in the cache counts as used: its access
// time tells its last use, while its modification time stays that of its
// download (decoded pictures are kept by it).
class MediaManagerImpl : public MediaManager {
public:
    struct Rules {
        int stallTimeoutMs = 30000;
        int totalTimeoutMs = 300000;
        qint64 maxBytes = qint64(100) << 20;
        int maxRedirects = 5;
        bool allowHttp = false;
        qint64 askAboveBytes = qint64(5) << 20;
        int maxRunning = 3;
        qint64 cacheMaxBytes = qint64(200) << 20;
    };
    // The signed-in account as one text (user and domain); none when nobody
    // is signed in.
    using AccountKey = std::function<std::optional<QString>()>;
    using SslSource = std::function<QSslConfiguration()>;

    MediaManagerImpl(AccountKey accountKey, SslSource sslSource, Rules rules);
    explicit MediaManagerImpl(AccountKey accountKey, SslSource sslSource = {});
    ~MediaManagerImpl() override;

    // The stored user's id (or e-mail) and current domain.
    static AccountKey accountKeyOf(std::shared_ptr<UserDao> userDao);
    // Whether `url` may be fetched: an absolute https address with a host
    // (http as well when `allowHttp`); file:, qrc:, data: and every other
    // scheme are refused.
    static bool isAllowedAddress(const QUrl& url, bool allowHttp);

    // The account's media folder, created owner-only. Throws a
    // MediaFetchError (notCacheable) without an account.
    QString accountFolder() const;
    // The cache path of a media; throws a MediaFetchError (notCacheable)
    // for an empty id or without an account.
    QString cachePath(const QString& id, const QString& type) const;

    void getCachedResource(const QString& id, const QString& type, PathAnswer answer) override;
    void getAwsS3Resource(const QString& id, const QString& type, const QString& url, Done done,
                          bool askedByUser = false, const void* requester = nullptr) override;
    void withdraw(const void* requester) override;

    const Rules& rules() const { return rules_; }
    // Transfers running now, and waiting for their turn.
    int running() const { return running_; }
    int waiting() const { return static_cast<int>(queue_.size()); }

private:
    struct Fetch;

    void later(std::function<void()> step);
    QNetworkAccessManager& network();
    // Starts waiting fetches while there is room.
    void pump();
    void start(const std::shared_ptr<Fetch>& fetch);
    void finished(const std::shared_ptr<Fetch>& fetch, const Result<QString>& result);
    // Stops every transfer (their part files go) and forgets every request,
    // answering none: the program quits.
    void stopAll();
    QSet<QString> partsBeingWritten() const;
    // Removes part files left behind, then the files used least recently
    // until the folder of `kept` fits the bound; `kept` itself stays.
    void holdCacheBound(const QString& kept);

    AccountKey accountKey_;
    SslSource sslSource_;
    Rules rules_;
    std::optional<QSslConfiguration> ssl_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QNetworkAccessManager> network_;
    // Fetches waiting or running, by target path.
    std::map<QString, std::shared_ptr<Fetch>> fetches_;
    std::deque<std::shared_ptr<Fetch>> queue_;  // waiting, next first
    int running_ = 0;
    // Files found too large for a tile to fetch by itself, by target path,
    // with the size announced (-1: none).
    std::map<QString, qint64> waitsForUser_;
};
