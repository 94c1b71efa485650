/*
 * Fetches media over the network into a per-account folder on disk and answers later requests from
 * that folder. A request goes through the folder, the list of files known to be large and the
 * address check before it joins a fetch for the same target or enters the queue, from which pump()
 * starts transfers while there is room. The transfer owns its reply and part file and reports one
 * result to finished(), which frees the slot, settles the waiters and schedules the next pump().
 * The maps, the queue and the running count are shared without a lock, so everything here belongs
 * on one thread with an event loop.
 */
#include "ui/media_manager/media_manager_impl.h"

#include "data/dao/user_dao.h"
#include "ui/media_manager/media_fetch_error.h"
#include "ui/media_manager/media_file_type.h"
#include "utils/document_util.h"
#include "utils/media_path_memory.h"
#include "utils/private_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <exception>
#include <algorithm>

namespace {

using Kind = MediaFetchError::Kind;

// Cap on how much of a non-200 body is kept as error detail; what comes after it is read and
// dropped, so a long error page cannot fill memory.
constexpr qint64 kMaxErrorBody = 64 * 1024;

// The result holds just 0-9 and a-f, so no separator or dot from the text can reach a path. Each
// character carries 4 bits: 32 characters keep 128 bits of the hash, 40 keep 160.
QString digest(const QString& text, int hexChars)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(hexChars));
}

// A `bytes` of -1 means that no size is known.
Result<QString> failure(Kind kind, const QString& detail, qint64 bytes = -1)
{
    return Result<QString>::error(AppError::of(MediaFetchError(kind, detail, bytes)));
}

// as<>() gives null for an error of another type, so the pointer is tested before the kind is
// read.
bool waitsForUser(const Result<QString>& result)
{
    if (result.isSuccess()) return false;
    const MediaFetchError* error = result.getError().as<MediaFetchError>();
    return error && error->kind() == Kind::waitsForUser;
}

// One transfer: the body goes to a hidden owner-only file beside `target`,
// which takes the final name once the answer is complete.
class MediaTransfer : public QObject {
public:
    MediaTransfer(QNetworkReply* reply, QString target, const MediaManagerImpl::Rules& rules, bool askedByUser,
                  MediaManager::Done done)
        : reply_(reply), target_(std::move(target)), rules_(rules), askedByUser_(askedByUser), done_(std::move(done))
    {
        // The transfer becomes the reply's owner, so deleting the transfer deletes the reply too.
        reply_->setParent(this);
        stall_.setSingleShot(true);
        total_.setSingleShot(true);
        // Two clocks run side by side: this one is started again whenever headers or data arrive,
        // while total_ is started once. A server that trickles bytes keeps the first from firing
        // but not the second.
        connect(&stall_, &QTimer::timeout, this, [this] { stop(Kind::timedOut, QStringLiteral("no data for too long")); });
        connect(&total_, &QTimer::timeout, this, [this] { stop(Kind::timedOut, QStringLiteral("transfer too long")); });
        stall_.start(rules_.stallTimeoutMs);
        total_.start(rules_.totalTimeoutMs);
        // Under the request's user-verified policy a redirect goes on only after redirectAllowed()
        // is emitted, so each hop passes the same address check as the first address.
        connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& next) {
            if (MediaManagerImpl::isAllowedAddress(next, rules_.allowHttp)) {
                emit reply_->redirectAllowed();
            } else {
                stop(Kind::refusedRedirect, QStringLiteral("redirect to another scheme"));
            }
        });
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { checkAnnounced(); });
        connect(reply_, &QNetworkReply::readyRead, this, [this] { take(); });
        connect(reply_, &QNetworkReply::finished, this, [this] { finish(); });
    }

    // Gone before its end (the cache itself goes, or the program quits): the
    // transfer stops without an answer and its part file goes with it.
    ~MediaTransfer() override
    {
        // Already stopped means that the part file was dealt with and the answer given.
        if (stopped_) return;
        stopped_ = true;
        // abort() emits finished(), so the connections are cut before it: finish() must not run on
        // an object being destroyed. done_ is dropped uncalled.
        reply_->disconnect(this);
        if (reply_->isRunning()) reply_->abort();
        dropPart();
    }

    // The part file being written; empty before the first byte.
    QString partPath() const { return part_.isOpen() ? part_.fileName() : QString(); }

private:
    // Gives 0 when no HTTP answer came, since a missing attribute converts to 0; finish() takes
    // that as a network failure.
    int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    // Judges the size from the headers, before any body is written. With the default rules a
    // tile's request for 6291456 bytes (6 MiB) passes the 100 MiB limit but not the 5 MiB one, and
    // ends as waitsForUser carrying 6291456; the same request from the user goes on. The hard
    // limit is tested first, so a file too large for anyone is not offered to the user.
    void checkAnnounced()
    {
        stall_.start(rules_.stallTimeoutMs);
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (status() != 200 || !length.isValid()) return;
        const qint64 announced = length.toLongLong();
        if (announced > rules_.maxBytes) {
            stop(Kind::tooLarge, QStringLiteral("announced %1 bytes").arg(announced), announced);
        } else if (!askedByUser_ && announced > rules_.askAboveBytes) {
            stop(Kind::waitsForUser, QStringLiteral("announced %1 bytes").arg(announced), announced);
        }
    }

    // Runs on readyRead and once more from finish(). It may end the transfer itself, so a caller
    // has to look at stopped_ afterwards.
    void take()
    {
        if (stopped_) return;
        stall_.start(rules_.stallTimeoutMs);
        const QByteArray chunk = reply_->readAll();
        if (status() != 200) {
            // Keeps just what still fits under the cap: with 65000 bytes held, 536 more are taken
            // from the next chunk. The max() guards left() against a negative count, which would
            // return the whole chunk.
            errorBody_.append(chunk.left(std::max<qint64>(0, kMaxErrorBody - errorBody_.size())));
            return;
        }
        // Counted before the write, so a chunk that passes a limit never reaches the disk. These
        // checks also cover an answer without a Content-Length, which checkAnnounced() lets
        // through.
        received_ += chunk.size();
        if (received_ > rules_.maxBytes) {
            stop(Kind::tooLarge, QStringLiteral("more than %1 bytes").arg(rules_.maxBytes));
            return;
        }
        if (!askedByUser_ && received_ > rules_.askAboveBytes) {
            // No size is passed here, so the error carries -1: the full length is not known.
            stop(Kind::waitsForUser, QStringLiteral("more than %1 bytes").arg(rules_.askAboveBytes));
            return;
        }
        // The part file is created with the first body data of a 200, so an error answer makes no
        // file.
        if (!part_.isOpen() && !openPart()) return;
        // On disk as it comes: the part file's size and time are those of
        // what arrived (the cache bound counts it, and tells a part file
        // being written from one left behind by its time).
        if (part_.write(chunk) != chunk.size() || !part_.flush())
            stop(Kind::file, QStringLiteral("cannot write the media file"));
    }

    // NewOnly makes open() fail when the name is taken, so an existing file is not overwritten and
    // another random name is tried, up to 16 times. The name holds a 64-bit number as 16 hex
    // digits, padded with zeros. After the last failure stop() has already answered, and the
    // caller just returns.
    bool openPart()
    {
        // The part file lies in the target's own folder, so the final rename stays within one file
        // system and copies no data.
        const QString dir = QFileInfo(target_).absolutePath();
        for (int attempt = 0; attempt < 16; ++attempt) {
            part_.setFileName(dir + QStringLiteral("/.media-%1.part")
                                        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
            if (part_.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) return true;
        }
        stop(Kind::file, QStringLiteral("cannot create the media file"));
        return false;
    }

    void dropPart()
    {
        if (part_.isOpen()) part_.close();
        if (!part_.fileName().isEmpty()) part_.remove();
    }

    // Ends the transfer with an error (once).
    void stop(Kind kind, const QString& detail, qint64 bytes = -1)
    {
        // stopped_ is set before anything else because abort() below emits finished(), and
        // finish() must then find the transfer over.
        if (stopped_) return;
        stopped_ = true;
        stall_.stop();
        total_.stop();
        dropPart();
        // answer() deletes this object through the event loop, not at once, so reply_ can still be
        // used on the next line.
        answer(failure(kind, detail, bytes));
        if (reply_->isRunning()) reply_->abort();
    }

    void finish()
    {
        if (stopped_) return;
        // Takes the bytes that came after the last readyRead. This may pass a limit or fail to
        // write, and then stop() has answered already, hence the second test of stopped_.
        take();
        if (stopped_) return;
        stopped_ = true;
        stall_.stop();
        total_.stop();
        const int code = status();
        if (code == 0) {
            dropPart();
            answer(failure(Kind::network, reply_->errorString()));
            return;
        }
        // Tested before reply_->error(), which is set for statuses such as 404 as well: the
        // server's own text is reported instead of Qt's error string.
        if (code != 200) {
            dropPart();
            answer(failure(Kind::status, QString::fromUtf8(errorBody_)));
            return;
        }
        if (reply_->error() != QNetworkReply::NoError) {
            // A 200 whose body did not arrive whole.
            dropPart();
            answer(failure(Kind::network, reply_->errorString()));
            return;
        }
        // The closing take() opens a part file even for an empty chunk, so there is a file to drop
        // here too. Without this test an empty file would take the final name and count as cached
        // from then on.
        if (received_ == 0) {
            dropPart();
            answer(failure(Kind::emptyBody, QStringLiteral("empty answer")));
            return;
        }
        // close() returns nothing, so a write error still pending has to be caught by this flush.
        if (!part_.flush()) {
            dropPart();
            answer(failure(Kind::file, QStringLiteral("cannot write the media file")));
            return;
        }
        part_.close();
        // A file that took the name meanwhile (another tile of the same
        // media) is the media: it stays, and this copy goes.
        if (QFileInfo::exists(target_) || !part_.rename(target_)) {
            part_.remove();
            // QFile::rename() does not replace an existing file, so it also fails when the target
            // appears just after the check above. A target that is a file now counts as success;
            // anything else is an error.
            if (!QFileInfo(target_).isFile()) {
                answer(failure(Kind::file, QStringLiteral("cannot save the media file")));
                return;
            }
        }
        answer(Result<QString>::success(target_));
    }

    // The callback is moved out first, so it can run once at most. Deletion is scheduled before
    // the call and takes place after control is back in the event loop.
    void answer(const Result<QString>& result)
    {
        MediaManager::Done done = std::move(done_);
        done_ = {};
        deleteLater();
        if (done) done(result);
    }

    QNetworkReply* reply_;
    QString target_;
    MediaManagerImpl::Rules rules_;
    // Fixed when the transfer starts. If the user asks while it runs, just the Fetch learns of it,
    // and finished() starts a new transfer.
    bool askedByUser_;
    MediaManager::Done done_;
    QTimer stall_;
    QTimer total_;
    QFile part_;
    QByteArray errorBody_;
    // Body bytes of a 200 answer; error bodies are not counted.
    qint64 received_ = 0;
    // Set by whichever end comes first: stop(), finish() or the destructor. It is what keeps the
    // answer to one.
    bool stopped_ = false;
};

}  // namespace

// context_ is the parent of the transfers and the receiver of the delayed steps, so resetting it
// ends both. The TLS settings are not asked for here but with the first transfer.
MediaManagerImpl::MediaManagerImpl(AccountKey accountKey, SslSource sslSource, Rules rules)
    : accountKey_(std::move(accountKey)), sslSource_(std::move(sslSource)), rules_(rules),
      context_(std::make_unique<QObject>())
{
    // The cache lives as long as the process, past the application's end:
    // what is on its way stops when the program quits, leaving no part file.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, context_.get(), [this] { stopAll(); });
}

MediaManagerImpl::MediaManagerImpl(AccountKey accountKey, SslSource sslSource)
    : MediaManagerImpl(std::move(accountKey), std::move(sslSource), Rules{})
{
}

MediaManagerImpl::~MediaManagerImpl()
{
    // Transfers still running are children of the context: they go with it,
    // with their part files, and their answers are never delivered.
    context_.reset();
    // Goes second: the transfers destroyed above still abort replies that this manager made.
    network_.reset();
}

// The returned function reads the user and domain at each call, so a change of account shows in
// the next path. It shares ownership of the dao and gives no key when there is no dao, no user, or
// neither id nor e-mail.
MediaManagerImpl::AccountKey MediaManagerImpl::accountKeyOf(std::shared_ptr<UserDao> userDao)
{
    return [userDao]() -> std::optional<QString> {
        if (!userDao) return std::nullopt;
        const std::optional<User> user = userDao->getUser();
        const std::optional<QString> domain = userDao->getCurrentDomain();
        if (!user) return std::nullopt;
        // The e-mail is put in lower case so that one address written in two ways leads to one
        // folder.
        const QString who = !user->id.isEmpty() ? user->id : user->email.value_or(QString()).toLower();
        if (who.isEmpty()) return std::nullopt;
        // The line break keeps the two parts apart: without it "ab" with "c" and "a" with "bc"
        // would be the same key.
        return who + QLatin1Char('\n') + domain.value_or(QString());
    };
}

bool MediaManagerImpl::isAllowedAddress(const QUrl& url, bool allowHttp)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (allowHttp && scheme == QLatin1String("http"));
}

// Asks for the key anew each time and makes the folders if needed, so a folder removed at sign-out
// comes back with the next request. The outer folder is made before the account's own.
QString MediaManagerImpl::accountFolder() const
{
    const std::optional<QString> key = accountKey_ ? accountKey_() : std::nullopt;
    if (!key || key->isEmpty()) throw MediaFetchError(Kind::notCacheable, QStringLiteral("no signed-in account"));
    const QString media = DocumentUtil::downloadDirectory() + QStringLiteral("/media");
    const QString folder = media + QLatin1Char('/') + digest(*key, 32);
    if (!PrivateFiles::makeFolder(media) || !PrivateFiles::makeFolder(folder))
        throw MediaFetchError(Kind::file, QStringLiteral("cannot create the media folder"));
    return folder;
}

// The extension is part of the name, so one id asked for with types of different extensions gives
// different files. The call has a side effect: it creates the account's folder.
QString MediaManagerImpl::cachePath(const QString& id, const QString& type) const
{
    if (id.isEmpty()) throw MediaFetchError(Kind::notCacheable, QStringLiteral("media without id"));
    return accountFolder() + QLatin1Char('/') + digest(id, 40) + MediaFileType::savedExtension(type);
}

// Runs the step from the event loop, after the caller has returned. With context_ as receiver the
// step is dropped when the cache goes first, which is what lets steps capture `this`.
void MediaManagerImpl::later(std::function<void()> step)
{
    QTimer::singleShot(0, context_.get(), std::move(step));
}

// Creates the manager at first use, and again if stopAll() has let it go. The TLS settings are
// taken once and kept; peer verification is switched on over whatever the source gave. start()
// reads ssl_ directly, so it must call this first.
QNetworkAccessManager& MediaManagerImpl::network()
{
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        // With HSTS off, an http address the rules allow is requested as it stands and not turned
        // into https.
        network_->setStrictTransportSecurityEnabled(false);
    }
    if (!ssl_) {
        ssl_ = sslSource_ ? sslSource_() : QSslConfiguration::defaultConfiguration();
        ssl_->setPeerVerifyMode(QSslSocket::VerifyPeer);
    }
    return *network_;
}

namespace {

// A file found in the cache was used now: the last to go when the cache
// passes its bound. The use is its access time; its modification time (which
// the decoded pictures are kept by) stays that of its download.
void markUsed(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileAccessTime);
}

// Falls back on the modification time where the file system gives no access time.
QDateTime lastUse(const QFileInfo& file)
{
    const QDateTime read = file.lastRead();
    return read.isValid() ? read : file.lastModified();
}

}  // namespace

// One file being fetched, shared by the requests for it. It stays in fetches_ until it ends or is
// withdrawn, and is in queue_ as well while it waits for its turn.
struct MediaManagerImpl::Fetch {
    struct Waiter {
        Done done;
        // Compared, not dereferenced, so it may point to an object already gone. Null marks a
        // request that withdraw() does not touch.
        const void* requester = nullptr;
    };
    QString target;
    QUrl address;
    // Once set by one request it stays set for the whole fetch.
    bool askedByUser = false;
    bool running = false;
    std::vector<Waiter> waiting;
    // Turns null when the transfer is deleted; context_ is the owner.
    QPointer<MediaTransfer> transfer;
};

void MediaManagerImpl::stopAll()
{
    queue_.clear();
    // The fetches move to a local map so that they stay alive while their transfers are deleted. A
    // waiting fetch has no transfer, and deleting null does nothing.
    const std::map<QString, std::shared_ptr<Fetch>> fetches = std::move(fetches_);
    fetches_.clear();
    for (const auto& [target, fetch] : fetches) {
        fetch->waiting.clear();
        delete fetch->transfer.data();
    }
    // Deleted transfers give no answer, so finished() does not count them down; the counter is
    // reset here.
    running_ = 0;
    // The network goes while the application is still there to see it go.
    network_.reset();
}

// No account, no id and a failing path all end in an empty answer, not an error. The answer is
// delivered after this call has returned, for a hit as well as a miss.
void MediaManagerImpl::getCachedResource(const QString& id, const QString& type, PathAnswer answer)
{
    std::optional<QString> found;
    try {
        const QString path = cachePath(id, type);
        if (QFileInfo(path).isFile()) {
            found = path;
            markUsed(path);
        }
    } catch (...) {
    }
    later([answer = std::move(answer), found] {
        if (answer) answer(found);
    });
}

// The checks go from cheap to costly, and each one that settles the request answers through the
// event loop and returns. The callback of a request that needs the network is kept in the Fetch
// until finished() runs.
void MediaManagerImpl::getAwsS3Resource(const QString& id, const QString& type, const QString& url, Done done,
                                        bool askedByUser, const void* requester)
{
    // Holds `done` by reference and moves it out, so it can be used once per request; each use is
    // followed by a return.
    const auto answerLater = [this, &done](Result<QString> result) {
        later([done = std::move(done), result] {
            if (done) done(result);
        });
    };
    QString target;
    try {
        target = cachePath(id, type);
    } catch (const MediaFetchError& error) {
        answerLater(failure(error.kind(), error.detail()));
        return;
    } catch (...) {
        answerLater(Result<QString>::error(AppError::current()));
        return;
    }
    if (QFileInfo(target).isFile()) {
        markUsed(target);
        // The file is here now, so the note that it was too large for a tile no longer applies.
        waitsForUser_.erase(target);
        answerLater(Result<QString>::success(target));
        return;
    }
    // Found large before: a tile's own request is told so again, without
    // fetching the first megabytes once more.
    if (const auto large = waitsForUser_.find(target); !askedByUser && large != waitsForUser_.end()) {
        answerLater(failure(Kind::waitsForUser, QStringLiteral("large, found before"), large->second));
        return;
    }
    // Strict parsing makes a malformed address invalid, and so refused, where the tolerant mode
    // would try to mend it.
    const QUrl address(url, QUrl::StrictMode);
    if (!isAllowedAddress(address, rules_.allowHttp)) {
        answerLater(failure(Kind::refusedAddress, QStringLiteral("not an https address")));
        return;
    }
    // The same file on its way already: this request waits for that one.
    if (const auto it = fetches_.find(target); it != fetches_.end()) {
        const std::shared_ptr<Fetch>& fetch = it->second;
        // The address given with this request is not used: the fetch keeps the one it was made
        // with.
        fetch->waiting.push_back({std::move(done), requester});
        fetch->askedByUser = fetch->askedByUser || askedByUser;
        if (!fetch->running) {
            // Asked again: its turn comes first.
            queue_.erase(std::remove(queue_.begin(), queue_.end(), fetch), queue_.end());
            queue_.push_front(fetch);
        }
        return;
    }
    auto fetch = std::make_shared<Fetch>();
    fetch->target = target;
    fetch->address = address;
    fetch->askedByUser = askedByUser;
    fetch->waiting.push_back({std::move(done), requester});
    fetches_[target] = fetch;
    // Newest first: if A, B and C are asked for while all slots are busy, C starts first.
    queue_.push_front(fetch);
    pump();
}

// Touches waiting fetches only: a running transfer goes on and still answers. Callbacks removed
// here are dropped uncalled. A fetch stays in the queue while another request waits for it or once
// the user has asked for it.
void MediaManagerImpl::withdraw(const void* requester)
{
    if (!requester) return;
    for (auto it = queue_.begin(); it != queue_.end();) {
        // A copy, not a reference: the fetch has to outlive its removal from both containers.
        const std::shared_ptr<Fetch> fetch = *it;
        auto& waiting = fetch->waiting;
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [requester](const Fetch::Waiter& w) { return w.requester == requester; }),
                      waiting.end());
        if (waiting.empty() && !fetch->askedByUser) {
            fetches_.erase(fetch->target);
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
}

// start() raises running_, which ends the loop: with a maximum of 3 and 2 running, one of two
// waiting fetches starts. The max() lets one transfer run even if the rules say 0 or less.
void MediaManagerImpl::pump()
{
    while (running_ < std::max(1, rules_.maxRunning) && !queue_.empty()) {
        std::shared_ptr<Fetch> next = queue_.front();
        queue_.pop_front();
        start(next);
    }
}

void MediaManagerImpl::start(const std::shared_ptr<Fetch>& fetch)
{
    fetch->running = true;
    ++running_;
    // Called before ssl_ is read below, since it fills it.
    QNetworkAccessManager& nam = network();
    QNetworkRequest request(fetch->address);
    request.setSslConfiguration(*ssl_);
    // Nothing of the service's session goes to the media's host.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(rules_.maxRedirects);
    QNetworkReply* reply = nam.get(request);
    // A weak pointer, so the callback does not keep alive a fetch that fetches_ has let go; the
    // result is then ignored.
    std::weak_ptr<Fetch> weak = fetch;
    auto* transfer = new MediaTransfer(reply, fetch->target, rules_, fetch->askedByUser,
                                       [this, weak](const Result<QString>& result) {
                                           if (const std::shared_ptr<Fetch> f = weak.lock()) finished(f, result);
                                       });
    transfer->setParent(context_.get());
    fetch->transfer = transfer;
}

void MediaManagerImpl::finished(const std::shared_ptr<Fetch>& fetch, const Result<QString>& result)
{
    fetch->running = false;
    // Cleared by hand because the transfer that is answering is deleted only later.
    fetch->transfer.clear();
    --running_;
    // This cannot repeat without end: the new transfer is started with askedByUser set, and such a
    // transfer does not stop with waitsForUser.
    if (waitsForUser(result) && fetch->askedByUser) {
        // The user asked while a tile's own fetch was on its way: fetched
        // again, for the user.
        queue_.push_front(fetch);
        later([this] { pump(); });
        return;
    }
    // Removed before the waiters are called, so one that asks for the same file again gets a new
    // fetch and does not add itself to the list being walked.
    fetches_.erase(fetch->target);
    if (waitsForUser(result)) waitsForUser_[fetch->target] = result.getError().as<MediaFetchError>()->bytes();
    if (result.isSuccess()) {
        waitsForUser_.erase(fetch->target);
        holdCacheBound(fetch->target);
    }
    for (Fetch::Waiter& waiter : fetch->waiting)
        if (waiter.done) waiter.done(result);
    later([this] { pump(); });
}

// Absolute paths, so that they compare equal to the folder entries in holdCacheBound().
QSet<QString> MediaManagerImpl::partsBeingWritten() const
{
    QSet<QString> parts;
    for (const auto& [target, fetch] : fetches_) {
        const QString part = fetch->transfer ? fetch->transfer->partPath() : QString();
        if (!part.isEmpty()) parts.insert(QFileInfo(part).absoluteFilePath());
    }
    return parts;
}

void MediaManagerImpl::holdCacheBound(const QString& kept)
{
    const QDir folder(QFileInfo(kept).absolutePath());
    const QString keptPath = QFileInfo(kept).absoluteFilePath();
    const QSet<QString> writing = partsBeingWritten();
    // With the default rules, a part file untouched for more than 30 seconds counts as left
    // behind.
    const QDateTime stale = QDateTime::currentDateTimeUtc().addMSecs(-qint64(rules_.stallTimeoutMs));
    // Every file counts, hidden ones too. A hidden file is a part file: one
    // being written (here, or by another instance of the program, which
    // writes to it at least once a stall time) stays; one left behind by a
    // program that ended without its clean-up goes at once.
    qint64 total = 0;
    QFileInfoList cached;
    for (const QFileInfo& file :
         folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (file.isHidden()) {
            const bool leftOver = !writing.contains(file.absoluteFilePath()) && file.lastModified() < stale;
            // If the removal fails, the file is still there and its size is counted below.
            if (leftOver && QFile::remove(file.absoluteFilePath())) continue;
        } else {
            cached.append(file);
        }
        total += file.size();
    }
    // The files used least recently go first.
    std::stable_sort(cached.begin(), cached.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return lastUse(a) < lastUse(b); });
    // For example, with a bound of 200 MiB, 230 MiB in the folder and the oldest files at 20, 15
    // and 40 MiB, the first two go (210, then 195) and the third stays. A file that cannot be
    // removed stays in the total, and the next one is tried.
    for (const QFileInfo& file : cached) {
        if (total <= rules_.cacheMaxBytes) break;
        // The file just saved stays even if it passes the bound alone: its waiters are about to
        // get its path.
        if (file.absoluteFilePath() == keptPath) continue;
        if (QFile::remove(file.absoluteFilePath())) {
            total -= file.size();
            MediaPathMemory::forgetPath(file.absoluteFilePath());
        }
    }
}
