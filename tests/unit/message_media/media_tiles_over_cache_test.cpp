#include "media_test_support.h"

#include "support/child_test.h"
#include "support/fakes/call_start_fakes.h"
#include "support/own_data_folder.h"
#include "support/registry_scope.h"
#include "support/time_scale.h"
#include "ui/media_manager/media_bloc.h"
#include "ui/media_manager/media_widget.h"
#include "ui/media_manager/photo_view_bloc.h"
#include "ui/media_manager/picture_decoder.h"
#include "ui/message/conversation/message_list_view.h"
#include "ui/message/conversation/message_selection_overlay.h"
#include "utils/media_path_memory.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using TilesAnswer = LoopbackHttpsServer::Answer;

// A PNG of its own for each name.
QByteArray pngOf(const QByteArray& name)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(qHash(name) % 360), 150, 200));
    QPainter(&image).fillRect(QRect(100, 100, 200, 150), Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An answer that sends its first bytes, announces more and then stays
// quiet: a transfer on its way for as long as the test needs.
TilesAnswer heldAnswer()
{
    TilesAnswer a;
    a.body = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(4000, 'p');
    a.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("1000000")));
    a.hold = true;
    return a;
}

// Attachment tiles, as the conversation makes them, over the real cache of
// one signed-in account against a media host on loopback.
class MediaTilesOverCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoopbackHttpsTrust::shared().error.isEmpty());
        ASSERT_TRUE(host.listening());
        MediaPathMemory::clear();
        PictureDecoder::clear();
        useRules({});
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
        i.registerSingleton<MediaManager>([this](Injector&) { return cache; });
        i.registerFactory<MediaBloC>([this](Injector&) { return std::make_shared<MediaBloC>(cache); });
        i.registerFactory<PhotoViewBloc>([](Injector&) { return std::make_shared<PhotoViewBloc>(); });
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override { MediaPathMemory::clear(); }

    void useRules(MediaManagerImpl::Rules rules)
    {
        cache = std::make_shared<MediaManagerImpl>(
            [] { return std::optional<QString>(QStringLiteral("user-1\ndomain-1")); },
            [] { return LoopbackHttpsTrust::shared().client; }, rules);
    }
    Media remote(const QString& id, const char* type) const
    {
        return Media{id, QString::fromLatin1(type), host.origin() + QStringLiteral("/") + id, false};
    }
    MediaWidget* tile(const Media& media)
    {
        auto* made = new MediaWidget(media, 200, 60, &window);
        made->show();
        return made;
    }
    // A tile gone as a scrolled row's tiles go: deleted once back on the
    // event loop.
    static void drop(MediaWidget* tile)
    {
        tile->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    OwnDataFolder data;
    RegistryScope scope;
    std::function<TilesAnswer(const LoopbackHttpsServer::Request&)> answer = [](const LoopbackHttpsServer::Request& r) {
        TilesAnswer a;
        a.body = pngOf(r.target);
        return a;
    };
    LoopbackHttpsServer host{QHostAddress(QStringLiteral("127.0.0.1")), LoopbackHttpsTrust::shared().certificate,
                             LoopbackHttpsTrust::shared().key,
                             [this](const LoopbackHttpsServer::Request& r) { return answer(r); }};
    std::shared_ptr<MediaManagerImpl> cache;
    QWidget window;
};

// A picture's tile dropped while scrolling and made again finds its file in
// the cache and its decoded picture kept: each picture is fetched once and
// decoded once, however often its tile is made.
TEST_F(MediaTilesOverCacheTest, EachPictureIsDecodedOnceAcrossItsTilesMadeAgain)
{
    const QList<Media> pictures{remote(QStringLiteral("pic-1"), "image/png"),
                                remote(QStringLiteral("pic-2"), "image/jpeg"),
                                remote(QStringLiteral("pic-3"), "image/png")};
    const int decodedBefore = PictureDecoder::decodeCount();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<MediaWidget*> tiles;
        for (const Media& media : pictures) tiles.push_back(tile(media));
        ASSERT_TRUE(waitUntil(
            [&] {
                return std::all_of(tiles.begin(), tiles.end(), [](const MediaWidget* t) {
                    return t->tile() == MediaWidget::Tile::picture && t->pictureDecoded();
                });
            },
            20000));
        for (MediaWidget* t : tiles) drop(t);
    }
    EXPECT_EQ(host.requests().size(), pictures.size());
    EXPECT_EQ(PictureDecoder::decodeCount() - decodedBefore, pictures.size());
}

// A file too large for a tile to fetch by itself is found so once: a tile
// made again is told at once, without a request, and a tap fetches it.
TEST_F(MediaTilesOverCacheTest, ALargeFileIsAskedForOnceThenWaitsForATap)
{
    MediaManagerImpl::Rules rules;
    rules.askAboveBytes = 64 * 1024;
    useRules(rules);
    const qint64 size = 300 * 1024;
    answer = [size](const LoopbackHttpsServer::Request& r) {
        TilesAnswer a;
        a.body = "%PDF-1.4 ";
        if (r.target.contains("announced")) {
            a.body += QByteArray(size - a.body.size(), 'p');
        } else {
            // Without a length: the body runs on until the connection closes.
            a.filler = size - a.body.size();
        }
        return a;
    };
    struct Case {
        const char* id;
        qint64 shown;
    };
    for (const Case& c : {Case{"announced", size}, Case{"streamed", -1}}) {
        SCOPED_TRACE(c.id);
        const Media pdf = remote(QString::fromLatin1(c.id), "application/pdf");
        const auto before = host.requests().size();
        for (int made = 0; made < 3; ++made) {
            MediaWidget* shown = tile(pdf);
            ASSERT_TRUE(waitUntil([&] { return !shown->loading(); }, 20000));
            EXPECT_EQ(shown->tile(), MediaWidget::Tile::download);
            EXPECT_EQ(shown->waitingBytes(), c.shown);
            if (made < 2) {
                drop(shown);
                continue;
            }
            EXPECT_EQ(host.requests().size(), before + 1) << "asked once, then known to wait for a tap";
            shown->tap();
            ASSERT_TRUE(waitUntil([&] { return shown->tile() == MediaWidget::Tile::pdf; }, 20000));
            EXPECT_EQ(QFileInfo(shown->model()->url).size(), size);
            drop(shown);
        }
        EXPECT_EQ(host.requests().size(), before + 2);
    }
}

// Tiles made and gone before their fetch's turn leave the queue: nothing is
// fetched for them. The transfer already running goes on and keeps its file.
TEST_F(MediaTilesOverCacheTest, AFetchWaitingForItsTurnGoesWithItsTile)
{
    MediaManagerImpl::Rules rules;
    rules.maxRunning = 1;
    // The held transfer ends there; the wait also covers the connection and
    // its handshake, slow on a busy machine.
    rules.stallTimeoutMs = scaledMs(5000);
    useRules(rules);
    bool holding = true;
    answer = [&](const LoopbackHttpsServer::Request& r) {
        if (holding) return heldAnswer();
        TilesAnswer a;
        a.body = pngOf(r.target);
        return a;
    };
    std::vector<MediaWidget*> tiles;
    for (int n = 1; n <= 6; ++n) tiles.push_back(tile(remote(QStringLiteral("q-%1").arg(n), "image/png")));
    // One shown twice: its fetch stays while one of its tiles does.
    MediaWidget* twin = tile(remote(QStringLiteral("q-6"), "image/png"));
    EXPECT_EQ(cache->running(), 1);
    EXPECT_EQ(cache->waiting(), 5);
    ASSERT_TRUE(waitUntil([&] { return host.requests().size() == 1; }, 20000));

    // The rows scrolled away: their tiles go (the twin's stays).
    for (MediaWidget* t : tiles) drop(t);
    EXPECT_EQ(cache->waiting(), 1) << "the fetches of the tiles gone left the queue";
    EXPECT_EQ(cache->running(), 1);

    // The running transfer stalls and ends; the twin's picture comes next,
    // and nothing else.
    holding = false;
    ASSERT_TRUE(waitUntil([&] { return twin->tile() == MediaWidget::Tile::picture; }, scaledMs(30000)));
    EXPECT_EQ(cache->running() + cache->waiting(), 0);
    ASSERT_EQ(host.requests().size(), 2);
    EXPECT_EQ(host.requests()[1].target, QByteArray("/q-6"));
    drop(twin);
}

// A message listing thousands of pictures, its own or those of the message it
// answers: tiles only for those near the view, made as the list scrolls to
// them; fetches only for those, and gone with them.
TEST_F(MediaTilesOverCacheTest, AMessageWithThousandsOfAttachmentsMakesTilesOnlyNearTheView)
{
    MediaManagerImpl::Rules rules;
    rules.maxRunning = 2;
    rules.stallTimeoutMs = 600000;
    useRules(rules);
    answer = [](const LoopbackHttpsServer::Request&) { return heldAnswer(); };
    constexpr int kMany = 2000;
    QList<Media> own, quoted;
    for (int n = 0; n < kMany; ++n) {
        own.append(remote(QStringLiteral("own-%1").arg(n), "image/jpeg"));
        quoted.append(remote(QStringLiteral("quoted-%1").arg(n), "image/png"));
    }
    Message listing;
    listing.id = QStringLiteral("m-own");
    listing.direction = QStringLiteral("inbound");
    listing.medias = own;
    Message answering;
    answering.id = QStringLiteral("m-reply");
    answering.direction = QStringLiteral("outbound");
    answering.messageText = QStringLiteral("These?");
    auto answered = std::make_shared<Message>();
    answered->id = QStringLiteral("m-listed");
    answered->medias = quoted;
    answering.messageReply = answered;

    auto* list = new MessageListView(&window);
    list->resize(900, 700);
    list->show();
    list->setItems(MessageItem::build({answering, listing}, QDateTime::currentDateTime()));
    const int page = list->viewport()->height();
    const auto live = [&] {
        return list->viewport()->findChildren<MediaWidget*>(Qt::FindDirectChildrenOnly);
    };
    const auto checkBounded = [&](const char* where) {
        SCOPED_TRACE(where);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<MediaWidget*> tiles = live();
        EXPECT_GT(tiles.size(), 0);
        // A view and a half of cells: a few dozen, not thousands.
        EXPECT_LE(tiles.size(), 80);
        for (const MediaWidget* t : tiles) {
            EXPECT_GE(t->geometry().bottom(), -page / 2 - 1);
            EXPECT_LE(t->geometry().top(), page + page / 2 + 1);
        }
        // Fetches wait only for live tiles; those running may be of tiles
        // gone, and never end here (the host holds them).
        EXPECT_LE(cache->waiting(), tiles.size());
        EXPECT_LE(host.requests().size(), rules.maxRunning);
    };
    // The newest end: the reply's quoted pictures.
    checkBounded("newest");
    EXPECT_FALSE(list->replyTilesOf(0).empty());
    // Halfway through the listing.
    list->setOffsetFromNewest(list->geometryOf(0).height + list->geometryOf(1).height / 2);
    checkBounded("middle of the listing");
    EXPECT_TRUE(list->replyTilesOf(0).empty());
    const std::vector<MediaWidget*> middle = list->mediaTilesOf(1);
    ASSERT_FALSE(middle.empty());
    EXPECT_GT(own.indexOf(middle.front()->media()), 100) << "the tiles of the cells in view";
    list->setOffsetFromNewest(list->maximumOffset());
    checkBounded("oldest end");
    ASSERT_FALSE(list->mediaTilesOf(1).empty());
    EXPECT_TRUE(list->mediaTilesOf(1).front()->media() == own.first());

    // Selected, the listing shows tiles only for what the overlay shows.
    MessageSelectionOverlay overlay(MessageSelectionOverlay::Hooks{}, false, &window);
    overlay.setSelected(list->items().at(1));
    const QList<MediaWidget*> selected = overlay.findChildren<MediaWidget*>();
    EXPECT_GT(selected.size(), 0);
    EXPECT_LE(selected.size(), 40);
    for (const MediaWidget* t : selected) EXPECT_TRUE(overlay.rect().intersects(t->geometry()));
    overlay.dismiss();
    delete list;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cache->waiting(), 0);
}

// The cache lives as long as the program, as the registry does: a transfer
// still on its way when the program quits stops there and leaves no part
// file; nor does one of a cache that goes.
TEST(MediaCacheAtTheEnd, ATransferOnItsWayLeavesNoPartFile)
{
    const ChildTestRun run = runChildTest(QStringLiteral("MediaCacheAtTheEnd.Child"), scaledMs(60000));
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

TEST(MediaCacheAtTheEnd, Child)
{
    QUORVIX_CHILD_ONLY();
    ASSERT_TRUE(LoopbackHttpsTrust::shared().error.isEmpty());
    OwnDataFolder data;
    LoopbackHttpsServer host(QHostAddress(QStringLiteral("127.0.0.1")), LoopbackHttpsTrust::shared().certificate,
                             LoopbackHttpsTrust::shared().key,
                             [](const LoopbackHttpsServer::Request&) { return heldAnswer(); });
    const auto make = [] {
        return std::make_shared<MediaManagerImpl>(
            [] { return std::optional<QString>(QStringLiteral("user-1\ndomain-1")); },
            [] { return LoopbackHttpsTrust::shared().client; });
    };
    const auto parts = [](const MediaManagerImpl& cache) {
        return filesUnder(cache.accountFolder()).filter(QStringLiteral(".part"));
    };
    const Media picture{QStringLiteral("pic"), QStringLiteral("image/png"), host.origin() + QStringLiteral("/pic"),
                        false};

    // A cache that goes mid-transfer.
    {
        auto going = make();
        const QString folder = going->accountFolder();
        {
            MediaBloC bloc(going);
            bloc.getData(picture);
            ASSERT_TRUE(waitUntil([&] { return parts(*going).size() == 1; }, 20000));
            bloc.dispose();
        }
        going.reset();
        EXPECT_TRUE(filesUnder(folder).filter(QStringLiteral(".part")).isEmpty()) << "the cache went";
    }

    // The program's: held as the registry holds it, to the end of the process.
    static std::shared_ptr<MediaManagerImpl> cache;
    cache = make();
    auto bloc = std::make_shared<MediaBloC>(cache);
    bloc->getData(picture);
    ASSERT_TRUE(waitUntil([&] { return parts(*cache).size() == 1; }, 20000));
    // Quit (the tray's Quit ends the event loop the program runs in).
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(parts(*cache).isEmpty()) << "the program quit";
    EXPECT_EQ(cache->running(), 0);
}

}  // namespace
