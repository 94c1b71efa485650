/*
 * Runs MediaManagerImpl against a real HTTPS server on loopback and looks at the files it leaves
 * on disk. A request names a media id, a type and an address; it is answered from the account's
 * cache folder or by a download, and it ends in a path or in a MediaFetchError kind. The tests
 * cover which addresses and redirects are followed, the limits on time and size, the sharing and
 * queueing of downloads, and how the cache is bounded and purged. Each test sets the server's
 * behaviour through the answer member and tightens the one or two Rules it is about.
 */
#include "media_test_support.h"

#include "data/dao/account_records.h"
#include "support/fakes/fake_preferences.h"
#include "support/own_data_folder.h"
#include "utils/document_util.h"
#include "utils/media_path_memory.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Kind = MediaFetchError::Kind;
using Answer = LoopbackHttpsServer::Answer;

// The eight bytes of the PNG signature and 200 of filler, 208 in all, so the content agrees with
// the image/png type it is requested under.
const QByteArray kPicture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'p');

Answer bodyAnswer(const QByteArray& body, int status = 200)
{
    Answer a;
    a.status = status;
    a.body = body;
    return a;
}

// A media host on loopback and the cache of one signed-in account.
class MediaManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so a missing certificate or a port that
        // could not be opened shows up as itself and not as a failed download.
        ASSERT_TRUE(trust().error.isEmpty()) << trust().error.toStdString();
        ASSERT_TRUE(host.listening());
    }

    static const LoopbackHttpsTrust& trust() { return LoopbackHttpsTrust::shared(); }

    // The account key is user and domain joined by a newline. An empty key makes the provider
    // answer nullopt, which stands for nobody signed in. The key is captured by value because the
    // manager keeps the provider after this call returns.
    std::unique_ptr<MediaManagerImpl> manager(const QString& account = QStringLiteral("user-1\ndomain-1"),
                                              MediaManagerImpl::Rules rules = {})
    {
        return std::make_unique<MediaManagerImpl>([account]() -> std::optional<QString> {
            if (account.isEmpty()) return std::nullopt;
            return account;
        }, [] { return trust().client; }, rules);
    }

    QString url(const QString& path) const { return host.origin() + path; }

    OwnDataFolder data;
    // Looked up afresh for each request through the lambda given to host, so a test can assign
    // another one while the server is running. It is declared before host so that it exists before
    // the first request and outlives the server.
    std::function<Answer(const LoopbackHttpsServer::Request&)> answer = [](const LoopbackHttpsServer::Request&) {
        return bodyAnswer(kPicture);
    };
    LoopbackHttpsServer host{QHostAddress(QStringLiteral("127.0.0.1")), trust().certificate, trust().key,
                             [this](const LoopbackHttpsServer::Request& r) { return answer(r); }};
};

TEST_F(MediaManagerTest, DownloadsOnceIntoAnOwnerOnlyFolderAndHitsTheCacheAfterARestart)
{
    auto first = manager();
    const MediaOutcome fetched = fetchMedia(*first, QStringLiteral("md-1"), QStringLiteral("image/png"), url("/a.png"));
    ASSERT_TRUE(fetched.ok());
    ASSERT_EQ(host.requests().size(), 1);
    // A plain GET: nothing of ours goes with it.
    EXPECT_FALSE(host.requests()[0].headers.contains("authorization"));
    EXPECT_FALSE(host.requests()[0].headers.contains("cookie"));

    const QFileInfo file(fetched.path());
    EXPECT_EQ(file.suffix(), QStringLiteral("jpeg"));
    // The id comes from outside, so it must not show in the file name.
    EXPECT_FALSE(file.fileName().contains(QStringLiteral("md-1")));
    EXPECT_TRUE(file.absolutePath().startsWith(DocumentUtil::downloadDirectoryPath() + QStringLiteral("/media/")));
    // Qt reports the rights twice, as Owner and as User for the running process. Comparing for
    // equality also proves that group and others have none: mode 0600 for the file and 0700 for
    // its folder below.
    EXPECT_EQ(file.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    QFile bytes(fetched.path());
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes.readAll(), kPicture);
    // Nothing half-written is left beside it.
    EXPECT_EQ(filesUnder(file.absolutePath()), QStringList{fetched.path()});

    // Another process later: the file is the media, no request.
    first.reset();
    // A new manager has nothing of the first one in memory, so what it finds must come from the
    // folder on disk. The request count staying at 1 shows that the fetch did not go to the host
    // either.
    auto second = manager();
    EXPECT_EQ(cachedMedia(*second, QStringLiteral("md-1"), QStringLiteral("image/png")), fetched.path());
    EXPECT_EQ(fetchMedia(*second, QStringLiteral("md-1"), QStringLiteral("image/png"), url("/a.png")).path(), fetched.path());
    EXPECT_EQ(host.requests().size(), 1);

    // Another account, or another domain of the same user, has a cache of its own.
    auto other = manager(QStringLiteral("user-1\ndomain-2"));
    EXPECT_EQ(cachedMedia(*other, QStringLiteral("md-1"), QStringLiteral("image/png")), std::nullopt);
}

TEST_F(MediaManagerTest, RefusesEveryAddressButHttpsWithoutAConnection)
{
    auto cache = manager();
    // Local files, resources, inline data, other schemes, relative paths, an https address without
    // a host and an empty one: each must be refused before a socket is opened, which the
    // connection count after the loop confirms for the test host.
    const QString addresses[] = {
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("qrc:/res/assets/images/logo.svg"),
        QStringLiteral("data:image/png;base64,iVBORw0KGgo="),
        QStringLiteral("http://127.0.0.1:9/a.png"),
        QStringLiteral("ftp://127.0.0.1/a.png"),
        QStringLiteral("/tmp/a.png"),
        QStringLiteral("a.png"),
        QStringLiteral("https:///no-host"),
        QStringLiteral("javascript:alert(1)"),
        QString(),
    };
    for (const QString& address : addresses) {
        const MediaOutcome outcome = fetchMedia(*cache, QStringLiteral("md-x"), QStringLiteral("image/png"), address);
        EXPECT_EQ(outcome.kind(), Kind::refusedAddress) << address.toStdString();
    }
    EXPECT_EQ(host.connections(), 0);
    // http only where the rules allow it.
    EXPECT_TRUE(MediaManagerImpl::isAllowedAddress(QUrl(QStringLiteral("http://h/a")), true));
    EXPECT_FALSE(MediaManagerImpl::isAllowedAddress(QUrl(QStringLiteral("http://h/a")), false));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(MediaManagerImpl::isAllowedAddress(QUrl(QStringLiteral("HTTPS://h/a")), false));
}

TEST_F(MediaManagerTest, EmptyBodyMissingIdAndOtherStatusesAreNotCached)
{
    auto cache = manager();
    // /empty is a 200 with no body, every other path a 403 with a body. Both have to fail, but
    // with different kinds.
    answer = [](const LoopbackHttpsServer::Request& r) {
        if (r.target == "/empty") return bodyAnswer(QByteArray());
        return bodyAnswer("<Error>AccessDenied</Error>", 403);
    };
    EXPECT_EQ(fetchMedia(*cache, QStringLiteral("md-e"), QStringLiteral("application/pdf"), url("/empty")).kind(),
              Kind::emptyBody);
    EXPECT_EQ(cachedMedia(*cache, QStringLiteral("md-e"), QStringLiteral("application/pdf")), std::nullopt);

    const MediaOutcome refused =
        fetchMedia(*cache, QStringLiteral("md-f"), QStringLiteral("application/pdf"), url("/expired"));
    ASSERT_EQ(refused.kind(), Kind::status);
    // The body of the refusal travels in the error's detail, not into a cached file.
    EXPECT_EQ(refused.result->getError().as<MediaFetchError>()->detail(), QStringLiteral("<Error>AccessDenied</Error>"));
    EXPECT_EQ(cachedMedia(*cache, QStringLiteral("md-f"), QStringLiteral("application/pdf")), std::nullopt);

    // Taken before the requests that have no id or no account: the count must not move, since they
    // are refused before anything is sent.
    const int before = static_cast<int>(host.requests().size());
    EXPECT_EQ(fetchMedia(*cache, QString(), QStringLiteral("image/png"), url("/a.png")).kind(), Kind::notCacheable);
    EXPECT_EQ(cachedMedia(*cache, QString(), QStringLiteral("image/png")), std::nullopt);
    // Nobody signed in: nowhere to keep it.
    auto nobody = manager(QString());
    EXPECT_EQ(fetchMedia(*nobody, QStringLiteral("md-g"), QStringLiteral("image/png"), url("/a.png")).kind(),
              Kind::notCacheable);
    EXPECT_EQ(host.requests().size(), before);
    // Covers the attempts above together: neither a finished file nor a partial one may remain.
    EXPECT_TRUE(filesUnder(cache->accountFolder()).isEmpty());
}

TEST_F(MediaManagerTest, AnIdIsNeverAPath)
{
    auto cache = manager();
    const QString folder = cache->accountFolder();
    for (const QString& id : {QStringLiteral("../../../outside"), QStringLiteral("/etc/passwd"), QStringLiteral(".."),
                              QStringLiteral("a/b"), QStringLiteral(".hidden")}) {
        // An id put into the path as it is would leave the folder or add a level to it: "a/b"
        // would give the folder's subfolder a. A leading dot is ruled out as well, because dot
        // names are those of the hidden part files.
        const QString path = cache->cachePath(id, QStringLiteral("application/pdf"));
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << id.toStdString();
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith(QLatin1Char('.'))) << id.toStdString();
    }
    // The same rule for a real download: the file that was written lies in the folder, not just
    // the path that was computed.
    const MediaOutcome fetched =
        fetchMedia(*cache, QStringLiteral("../../../outside"), QStringLiteral("application/pdf"), url("/a.pdf"));
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(QFileInfo(fetched.path()).absolutePath(), folder);
}

TEST_F(MediaManagerTest, AnUnknownTypeIsKeptOpaque)
{
    auto cache = manager();
    // Both the subtype and the address end in "desktop"; neither may leave a trace in the path.
    const MediaOutcome fetched =
        fetchMedia(*cache, QStringLiteral("md-d"), QStringLiteral("audio/x-desktop"), url("/evil.desktop"));
    ASSERT_TRUE(fetched.ok());
    EXPECT_TRUE(fetched.path().endsWith(QStringLiteral(".bin")));
    EXPECT_FALSE(fetched.path().contains(QStringLiteral("desktop")));
}

TEST_F(MediaManagerTest, AStalledTransferTimesOutAndLeavesNothing)
{
    MediaManagerImpl::Rules rules;
    // Short so that the test ends soon. The server sends 20 of the 100000 bytes it announced and
    // keeps the connection open, so only the client's own timer can end the transfer.
    rules.stallTimeoutMs = 400;
    auto cache = manager(QStringLiteral("user-1\ndomain-1"), rules);
    answer = [](const LoopbackHttpsServer::Request&) {
        Answer a = bodyAnswer("%PDF-1.4 first bytes");
        // Announces far more than it sends, then goes quiet.
        a.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("100000")));
        a.hold = true;
        return a;
    };
    const MediaOutcome outcome = fetchMedia(*cache, QStringLiteral("md-s"), QStringLiteral("application/pdf"), url("/slow"));
    EXPECT_EQ(outcome.kind(), Kind::timedOut);
    // The bytes that did arrive were being written to a part file, which has to go with the failed
    // transfer.
    EXPECT_TRUE(filesUnder(cache->accountFolder()).isEmpty());
}

TEST_F(MediaManagerTest, ALongTransferStopsAtItsTotalTime)
{
    MediaManagerImpl::Rules rules;
    // Only the total time is shortened; the stall limit keeps its default. One byte arrives and
    // the connection is held open, so the transfer cannot finish by itself.
    rules.totalTimeoutMs = 300;
    auto cache = manager(QStringLiteral("user-1\ndomain-1"), rules);
    answer = [](const LoopbackHttpsServer::Request&) {
        Answer a = bodyAnswer("x");
        a.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("100000")));
        a.hold = true;
        return a;
    };
    EXPECT_EQ(fetchMedia(*cache, QStringLiteral("md-t"), QStringLiteral("video/mp4"), url("/t")).kind(), Kind::timedOut);
}

TEST_F(MediaManagerTest, ABodyOverTheLimitIsStoppedAnnouncedOrNot)
{
    MediaManagerImpl::Rules rules;
    // The limit is 65536 bytes and the body about a million. /announced can be refused from its
    // Content-Length alone; /streamed gives no length, so the bytes have to be counted as they
    // come in.
    rules.maxBytes = 64 * 1024;
    auto cache = manager(QStringLiteral("user-1\ndomain-1"), rules);
    answer = [](const LoopbackHttpsServer::Request& r) {
        Answer a = bodyAnswer("RIFF");
        if (r.target == "/announced") a.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("10000000")));
        a.filler = 1000000;
        return a;
    };
    EXPECT_EQ(fetchMedia(*cache, QStringLiteral("md-l1"), QStringLiteral("audio/wav"), url("/announced")).kind(),
              Kind::tooLarge);
    EXPECT_EQ(fetchMedia(*cache, QStringLiteral("md-l2"), QStringLiteral("audio/wav"), url("/streamed")).kind(),
              Kind::tooLarge);
    EXPECT_TRUE(filesUnder(cache->accountFolder()).isEmpty());
}

TEST_F(MediaManagerTest, RedirectsStayOnHttps)
{
    // A second address makes this another host, so the redirect really leaves the first server.
    // Both use the same certificate.
    LoopbackHttpsServer other(QHostAddress(QStringLiteral("127.0.0.2")), trust().certificate, trust().key,
                              [](const LoopbackHttpsServer::Request&) { return bodyAnswer("%PDF-1.4 moved"); });
    ASSERT_TRUE(other.listening());
    const QString elsewhere = other.origin() + QStringLiteral("/file.pdf");
    // The same host, port and path as the allowed target with only the scheme changed, so the
    // refusal can rest on nothing but http.
    const QString plain = QStringLiteral("http://127.0.0.2:%1/file.pdf").arg(QUrl(other.origin()).port());
    answer = [elsewhere, plain](const LoopbackHttpsServer::Request& r) {
        Answer a = bodyAnswer(QByteArray(), 302);
        a.headers.append(qMakePair(QByteArray("Location"), QByteArray((r.target == "/to-https" ? elsewhere : plain).toUtf8())));
        return a;
    };
    auto cache = manager();
    const MediaOutcome moved = fetchMedia(*cache, QStringLiteral("md-r1"), QStringLiteral("application/pdf"), url("/to-https"));
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(other.requests().size(), 1);
    EXPECT_EQ(fetchMedia(*cache, QStringLiteral("md-r2"), QStringLiteral("application/pdf"), url("/to-http")).kind(),
              Kind::refusedRedirect);
    // Still the one request from the allowed redirect: the refused one was not followed.
    EXPECT_EQ(other.requests().size(), 1);
}

// A tile dropped and made again while its file is on its way asks again:
// both requests share the one download.
TEST_F(MediaManagerTest, RequestsForOneFileShareOneDownload)
{
    auto cache = manager();
    // The outcomes are shared with the callbacks, so a callback that comes after a failed wait
    // still writes to live memory.
    auto first = std::make_shared<MediaOutcome>();
    auto second = std::make_shared<MediaOutcome>();
    cache->getAwsS3Resource(QStringLiteral("md-s"), QStringLiteral("image/png"), url("/s.png"),
                            [first](const Result<QString>& r) { first->result = r; });
    // Called before the event loop has turned, so the first download cannot have finished and this
    // request has to join it.
    cache->getAwsS3Resource(QStringLiteral("md-s"), QStringLiteral("image/png"), url("/s.png"),
                            [second](const Result<QString>& r) { second->result = r; });
    ASSERT_TRUE(waitUntil([&] { return first->result && second->result; }, 20000));
    ASSERT_TRUE(first->ok());
    EXPECT_EQ(second->path(), first->path());
    EXPECT_EQ(host.requests().size(), 1);
    EXPECT_EQ(filesUnder(cache->accountFolder()), QStringList{first->path()});
}

// At most a few downloads run at once; the others wait, the latest asked
// (a row just shown) first.
TEST_F(MediaManagerTest, AFewDownloadsRunAtOnceTheLatestAskedFirst)
{
    MediaManagerImpl::Rules rules;
    rules.maxRunning = 2;
    // Each transfer below stalls and ends there. The wait also covers the
    // connection and its handshake, which take a good part of a second on a
    // busy machine or under the sanitizers: shorter, a transfer could end
    // before its request reached the server.
    rules.stallTimeoutMs = 1500;
    auto cache = manager(QStringLiteral("user-1\ndomain-1"), rules);
    // Sends 4 of 100 bytes and goes quiet, so a transfer holds its place until the stall limit
    // ends it and the next one may start.
    answer = [](const LoopbackHttpsServer::Request&) {
        Answer a = bodyAnswer("half");
        a.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("100")));
        a.hold = true;
        return a;
    };
    std::vector<std::shared_ptr<MediaOutcome>> outcomes;
    for (int i = 1; i <= 5; ++i) {
        auto outcome = std::make_shared<MediaOutcome>();
        outcomes.push_back(outcome);
        cache->getAwsS3Resource(QStringLiteral("md-q%1").arg(i), QStringLiteral("image/png"),
                                url(QStringLiteral("/q%1").arg(i)),
                                [outcome](const Result<QString>& r) { outcome->result = r; });
    }
    // All five requests were made without a turn of the event loop, so none can have ended: two
    // run and three wait.
    EXPECT_EQ(cache->running(), 2);
    EXPECT_EQ(cache->waiting(), 3);
    ASSERT_TRUE(waitUntil([&] { return host.requests().size() == 2; }, 20000));
    // The waiting requests must not have opened a connection ahead of their turn.
    EXPECT_LE(host.connections(), 2);
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->result.has_value(); });
        },
        20000));
    // Two at a time: the first two, then the two asked last, then the one left.
    std::vector<std::set<QByteArray>> rounds(3);
    // Requests 0 to 4 fall into rounds 0, 0, 1, 1 and 2. The cap at 2 puts a surplus request into
    // the last round, where the comparison fails. Sets are used because two downloads started
    // together may reach the host in either order.
    for (int i = 0; i < int(host.requests().size()); ++i) rounds[size_t(std::min(i / 2, 2))].insert(host.requests()[i].target);
    EXPECT_EQ(rounds[0], (std::set<QByteArray>{"/q1", "/q2"}));
    EXPECT_EQ(rounds[1], (std::set<QByteArray>{"/q5", "/q4"}));
    EXPECT_EQ(rounds[2], (std::set<QByteArray>{"/q3"}));
    EXPECT_EQ(cache->running(), 0);
}

// A file over the bound a tile fetches by itself waits for the user: the
// tile's request stops with the size the host announced and leaves nothing;
// the user's request fetches it.
TEST_F(MediaManagerTest, ALargeFileIsFetchedOnlyWhenTheUserAsks)
{
    MediaManagerImpl::Rules rules;
    rules.askAboveBytes = 64 * 1024;
    auto cache = manager(QStringLiteral("user-1\ndomain-1"), rules);
    // 9 bytes of header and 204800 of filler make 204809, well over the 65536 a tile may fetch by
    // itself. The streamed variant below adds up to the same size.
    const QByteArray large = "%PDF-1.4 " + QByteArray(200 * 1024, 'p');
    answer = [&](const LoopbackHttpsServer::Request& r) {
        if (r.target == "/announced") return bodyAnswer(large);
        // Without a length: the body runs on until the connection closes.
        Answer a = bodyAnswer("%PDF-1.4 ");
        a.filler = large.size() - a.body.size();
        return a;
    };
    struct Case {
        const char* path;
        qint64 told;
    };
    // The error carries the announced size, 204809, or -1 when the host gave none and the limit
    // was noticed only while reading.
    for (const Case& c : {Case{"/announced", large.size()}, Case{"/streamed", -1}}) {
        SCOPED_TRACE(c.path);
        const QString id = QStringLiteral("md-big") + QString::fromLatin1(c.path);
        const MediaOutcome byTile = fetchMedia(*cache, id, QStringLiteral("application/pdf"), url(QString::fromLatin1(c.path)));
        ASSERT_EQ(byTile.kind(), Kind::waitsForUser);
        EXPECT_EQ(byTile.result->getError().as<MediaFetchError>()->bytes(), c.told);
        EXPECT_FALSE(QFileInfo::exists(cache->cachePath(id, QStringLiteral("application/pdf"))));
        EXPECT_TRUE(filesUnder(cache->accountFolder()).filter(QStringLiteral(".part")).isEmpty());

        auto byUser = std::make_shared<MediaOutcome>();
        // The last argument says that the user asked. It uses the id the tile has just failed
        // with, so the earlier refusal must not be held against this request.
        cache->getAwsS3Resource(id, QStringLiteral("application/pdf"), url(QString::fromLatin1(c.path)),
                                [byUser](const Result<QString>& r) { byUser->result = r; }, true);
        ASSERT_TRUE(waitUntil([&] { return byUser->result.has_value(); }, 20000));
        ASSERT_TRUE(byUser->ok());
        EXPECT_EQ(QFileInfo(byUser->path()).size(), large.size());
    }
}

// The cache keeps to its bound: a new file pushes out the files used least
// recently; a file found in the cache counts as used, while its modification
// time (which decoded pictures are kept by) stays that of its download.
TEST_F(MediaManagerTest, TheCacheKeepsItsBoundDroppingTheLeastRecentlyUsed)
{
    MediaManagerImpl::Rules rules;
    // Each picture is 4 + 996 = 1000 bytes, so three fit into 3500 and a fourth does not.
    rules.cacheMaxBytes = 3 * 1000 + 500;
    auto cache = manager(QStringLiteral("user-1\ndomain-1"), rules);
    answer = [](const LoopbackHttpsServer::Request&) { return bodyAnswer(QByteArray("\x89PNG", 4) + QByteArray(996, 'p')); };
    QHash<QString, QString> path;
    for (const char* id : {"a", "b", "c"}) {
        const MediaOutcome fetched = fetchMedia(*cache, QString::fromLatin1(id), QStringLiteral("image/png"),
                                                url(QStringLiteral("/") + QString::fromLatin1(id)));
        ASSERT_TRUE(fetched.ok());
        path[QString::fromLatin1(id)] = fetched.path();
    }
    // Used an hour apart, a first; fetched in the opposite order.
    int hoursAgo = 4;
    // The two times are set in opposite order so that the test can tell which one the cache goes
    // by. Last used: a 4, b 3 and c 2 hours ago; modified: a 4, b 5 and c 6 hours ago. Once a is
    // used again, b is the least recently used, whereas going by modification time would drop c.
    for (const char* id : {"a", "b", "c"}) {
        QFile file(path[QString::fromLatin1(id)]);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo),
                                     QFileDevice::FileAccessTime));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600 * (8 - hoursAgo)),
                                     QFileDevice::FileModificationTime));
        --hoursAgo;
    }
    // Read after the loop has set the times, so it is the value that a later use must leave alone.
    const QDateTime fetchedAt = QFileInfo(path["a"]).lastModified();
    // a is shown again (by a tile's fetch and by a look in the cache), then
    // d arrives: b goes, and its remembered path.
    MediaPathMemory::remember(QStringLiteral("b"), path["b"]);
    EXPECT_EQ(fetchMedia(*cache, QStringLiteral("a"), QStringLiteral("image/png"), url("/a")).path(), path["a"]);
    EXPECT_EQ(cachedMedia(*cache, QStringLiteral("a"), QStringLiteral("image/png")), path["a"]);
    EXPECT_EQ(QFileInfo(path["a"]).lastModified(), fetchedAt) << "a use is not a change of the file";
    // With d the folder would hold 4000 bytes; dropping b alone brings it back to 3000, so a and c
    // must both stay.
    const MediaOutcome d = fetchMedia(*cache, QStringLiteral("d"), QStringLiteral("image/png"), url("/d"));
    ASSERT_TRUE(d.ok());
    EXPECT_TRUE(QFileInfo::exists(path["a"]));
    EXPECT_FALSE(QFileInfo::exists(path["b"]));
    EXPECT_TRUE(QFileInfo::exists(path["c"]));
    EXPECT_TRUE(QFileInfo::exists(d.path()));
    // A path that stayed remembered would be published for later tiles although its file is gone,
    // since MediaBloC does not check the disk for it.
    EXPECT_EQ(MediaPathMemory::find(QStringLiteral("b")), std::nullopt);
    MediaPathMemory::clear();
    qint64 total = 0;
    for (const QString& file : filesUnder(cache->accountFolder())) total += QFileInfo(file).size();
    EXPECT_LE(total, rules.cacheMaxBytes);
}

// Every file of the folder counts in the bound, hidden part files too: one
// being written stays, one left behind by a program that ended without its
// clean-up goes.
TEST_F(MediaManagerTest, EveryFileCountsInTheBoundAndPartFilesLeftBehindGo)
{
    MediaManagerImpl::Rules rules;
    // Holds the two pictures of 1000 bytes with room to spare; it is the 3500-byte part file that
    // takes the total over.
    rules.cacheMaxBytes = 5000;
    rules.stallTimeoutMs = 60000;
    auto cache = manager(QStringLiteral("user-1\ndomain-1"), rules);
    answer = [](const LoopbackHttpsServer::Request&) {
        return bodyAnswer(QByteArray("\x89PNG", 4) + QByteArray(996, 'p'));
    };
    const MediaOutcome first = fetchMedia(*cache, QStringLiteral("a"), QStringLiteral("image/png"), url("/a"));
    ASSERT_TRUE(first.ok());
    const QString folder = cache->accountFolder();
    // Writes a part file straight into the account folder, past the manager, with a chosen size
    // and age. EXPECT is used because ASSERT returns without a value, which does not compile in a
    // lambda that returns one.
    const auto part = [&](const char* name, qint64 bytes, qint64 secondsAgo) {
        QFile file(folder + QLatin1Char('/') + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
        return file.fileName();
    };
    // Left behind an hour ago, and one being written (by another instance of
    // the program) now.
    const QString leftOver = part(".media-00000000000000aa.part", 100000, 3600);
    const QString writing = part(".media-00000000000000bb.part", 3500, 0);

    // The download is what sets off the clean-up. With the leftover of 100000 bytes gone, 5500
    // remain; dropping the first picture leaves 4500, within the 5000 allowed. The file just
    // fetched must not be the one that goes.
    const MediaOutcome second = fetchMedia(*cache, QStringLiteral("b"), QStringLiteral("image/png"), url("/b"));
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(QFileInfo::exists(leftOver));
    EXPECT_TRUE(QFileInfo::exists(writing));
    // 1000 + 1000 + 3500 is over the bound: the file used least recently goes.
    EXPECT_FALSE(QFileInfo::exists(first.path()));
    EXPECT_TRUE(QFileInfo::exists(second.path()));
    qint64 total = 0;
    for (const QString& file : filesUnder(folder)) total += QFileInfo(file).size();
    EXPECT_LE(total, rules.cacheMaxBytes);
}

// Forgetting the account and forgetting only the domain must have the same effect on media, so
// both go through the same steps.
TEST_F(MediaManagerTest, SignOutAndDomainChangePurgeTheCacheAndTheRememberedPaths)
{
    auto prefs = std::make_shared<FakePreferences>();
    for (const bool signOut : {true, false}) {
        // This manager stays alive while its folder is deleted beneath it. The fetch at the end of
        // the round must therefore notice that the file is gone and make the folder again, not
        // answer with the old path.
        auto cache = manager();
        const MediaOutcome fetched =
            fetchMedia(*cache, QStringLiteral("md-p"), QStringLiteral("image/jpeg"), url("/p.jpeg"));
        ASSERT_TRUE(fetched.ok());
        MediaPathMemory::remember(QStringLiteral("md-p"), fetched.path());

        AccountRecords records(nullptr, prefs);
        if (signOut) records.forgetAccount();
        else records.forgetDomain();
        EXPECT_FALSE(QFileInfo::exists(fetched.path())) << signOut;
        // The whole media folder goes, not just the part of it that belongs to this account.
        EXPECT_FALSE(QFileInfo::exists(DocumentUtil::downloadDirectoryPath() + QStringLiteral("/media"))) << signOut;
        EXPECT_EQ(MediaPathMemory::find(QStringLiteral("md-p")), std::nullopt) << signOut;
        // The next one downloads again.
        const int before = static_cast<int>(host.requests().size());
        EXPECT_TRUE(fetchMedia(*cache, QStringLiteral("md-p"), QStringLiteral("image/jpeg"), url("/p.jpeg")).ok());
        // Exactly one more request: the picture came from the host again, not from anything kept
        // across the purge.
        EXPECT_EQ(host.requests().size(), before + 1);
        MediaPathMemory::clear();
    }
}

}  // namespace
