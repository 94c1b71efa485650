// A conversation of 5,000 messages (every 25th with a picture attached, 200
// in all) opened as the conversation screen: the first frame after the
// cached copy, then every older page of 50 loaded by scrolling to the
// oldest end, painting each time, to the last message, then the whole
// conversation once more a screen at a time; the memory the screen has grown
// by then; and a conversation of 200 messages, every one with a picture,
// the same way. The pictures are live tiles over the rows near the view, each
// decoded from a 1600 x 1200 JPEG in the cache folder (the attachment cache
// answers from there, as it does once a file is fetched). Goals: the first
// frame under 150 ms, the growth under 60 MB. The repository answers from
// memory at once, so the figures are the screen's own.
//
// BM_ScrollLargePictures: 120 pictures of 5600 x 5600, in the program's own
// attachment cache, scrolled through and back; goals: the event loop never
// stands still over 50 ms, and each picture is decoded once.

#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/message_repository.h"
#include "support/painted_list_bench.h"
#include "ui/message/conversation/conversation_bloc.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/media_manager/media_bloc.h"
#include "ui/media_manager/media_manager.h"
#include "ui/media_manager/media_manager_impl.h"
#include "ui/media_manager/media_widget.h"
#include "ui/media_manager/picture_decoder.h"
#include "ui/message/conversation/message_list_view.h"
#include "utils/logger.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

namespace {

constexpr int kMessages = 5000;
constexpr int kPictureEvery = 25;

class QuietLogger : public Logger {
public:
    void log(const QString&) override {}
    void error(const QString&) override {}
};

// The 5,000 messages, newest first, paged by the cursor's id.
class MemoryMessages : public MessageRepository {
public:
    MemoryMessages(int count, int pictureEvery)
    {
        const QDateTime newest = QDateTime::currentDateTime();
        all_.reserve(count);
        for (int n = 0; n < count; ++n) {
            Message m;
            m.id = QStringLiteral("m%1-0000-4000-8000-000000000000").arg(n, 7, 10, QLatin1Char('0'));
            m.direction = n % 3 == 0 ? QStringLiteral("outbound") : QStringLiteral("inbound");
            m.status = n % 3 == 0 ? QStringLiteral("delivered") : QStringLiteral("received");
            m.channel = QStringLiteral("sms");
            m.clientDate = newest.addSecs(-1200LL * n);
            m.createdAt = m.clientDate.toString(Qt::ISODateWithMs);
            m.messageText = n % 4 == 0 ? QStringLiteral("Ok, see you then.")
                                       : QStringLiteral("Message %1: the parts for order %2 arrived this morning; we "
                                                        "can come by on Thursday between nine and eleven if that works.")
                                             .arg(n)
                                             .arg(40000 + n);
            if (n % pictureEvery == 0)
                m.medias = QList<Media>{{QStringLiteral("md-%1").arg(n), QStringLiteral("image/jpeg"),
                                         QStringLiteral("https://media.example.com/%1.jpeg").arg(n), false}};
            all_.append(m);
        }
    }
    void cleanCache() override {}
    void getMessagesFromConversation(const QString&, MessagePageQuery query, Answer<Messages> answer) override
    {
        qsizetype from = 0;
        if (query.lastMessageUuid) {
            for (qsizetype i = 0; i < all_.size(); ++i)
                if (all_.at(i).id == query.lastMessageUuid) from = i + 1;
        }
        answer(Result<Messages>::success(all_.mid(from, ConversationBloC::kPageSize)));
    }
    void checkCampaignApprovalStatus(Answer<QJsonObject> answer) override
    {
        answer(Result<QJsonObject>::success(QJsonObject()));
    }
    void checkProviderAuthStatus(Answer<Objects> answer) override { answer(Result<Objects>::success({})); }

private:
    Messages all_;
};

class FavouriteOnly : public CallRepository {
public:
    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override
    {
        return Result<std::optional<SimPhoneNumber>>::success(std::nullopt);
    }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override { done(std::nullopt); }
    void cleanCache() override {}
    void getFavoriteDestination(Answer<std::optional<Destination>> answer) override
    {
        Destination d;
        d.destinationUuid = QStringLiteral("dest-1");
        answer(Result<std::optional<Destination>>::success(d));
    }
};

// The attachment cache once every picture is fetched: each answer is the
// cached file, on the event loop.
class CachedPictures : public MediaManager {
public:
    CachedPictures()
    {
        QImage photo(1600, 1200, QImage::Format_RGB32);
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, photo.height());
        sky.setColorAt(0, QColor(70, 130, 200));
        sky.setColorAt(1, QColor(230, 240, 250));
        p.fillRect(photo.rect(), sky);
        p.setBrush(QColor(60, 140, 70));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(-300, 800, 2200, 1000));
        p.end();
        path_ = dir_.filePath(QStringLiteral("picture.jpeg"));
        photo.save(path_, "JPEG", 85);
    }
    void getCachedResource(const QString&, const QString&, PathAnswer answer) override
    {
        QTimer::singleShot(0, [answer, path = path_] { answer(path); });
    }
    void getAwsS3Resource(const QString&, const QString&, const QString&, Done done, bool = false,
                          const void* = nullptr) override
    {
        QTimer::singleShot(0, [done, path = path_] { done(Result<QString>::success(path)); });
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

// The program's own attachment cache (MediaManagerImpl) of one account, in a
// data folder of this run, every picture already fetched into it: a flat
// 5600 x 5600 PNG with a palette (about 90 KB on disk, 31 megapixels
// decoded), a file of its own for each of the messages' "md-<n>" pictures.
class FetchedLargePictures {
public:
    explicit FetchedLargePictures(int count) : previousName_(QCoreApplication::applicationName())
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("QuorvixBench-%1").arg(QCoreApplication::applicationPid()));
        data_ = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        cache_ = std::make_shared<MediaManagerImpl>(
            [] { return std::optional<QString>(QStringLiteral("bench\nbench.example")); });
        QImage flat(5600, 5600, QImage::Format_Indexed8);
        flat.setColorTable({qRgb(135, 206, 235), qRgb(20, 20, 20)});
        flat.fill(0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        flat.save(&buffer, "PNG");
        for (int n = 0; n < count; ++n) {
            QFile file(cache_->cachePath(QStringLiteral("md-%1").arg(n), QStringLiteral("image/jpeg")));
            if (file.open(QIODevice::WriteOnly)) file.write(png);
        }
    }
    ~FetchedLargePictures()
    {
        cache_.reset();
        QDir(data_).removeRecursively();
        QCoreApplication::setApplicationName(previousName_);
        QStandardPaths::setTestModeEnabled(false);
    }
    FetchedLargePictures(const FetchedLargePictures&) = delete;
    FetchedLargePictures& operator=(const FetchedLargePictures&) = delete;

    std::shared_ptr<MediaManager> cache() const { return cache_; }

private:
    QString previousName_;
    QString data_;
    std::shared_ptr<MediaManagerImpl> cache_;
};

// Answers, tiles made and dropped.
void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Registry {
    // `largePictures`: over the program's own cache (FetchedLargePictures)
    // instead of the stand-in.
    explicit Registry(int count = kMessages, int pictureEvery = kPictureEvery, bool largePictures = false)
    {
        if (largePictures) large = std::make_unique<FetchedLargePictures>(count);
        Injector::setInstanceForTesting(std::make_unique<Injector>());
        Injector& i = *Injector::instance();
        i.registerSingleton<Logger>([](Injector&) { return std::make_shared<QuietLogger>(); });
        i.registerFactory<ConversationBloC>([count, pictureEvery](Injector&) {
            return std::make_shared<ConversationBloC>(std::make_shared<MemoryMessages>(count, pictureEvery), std::make_shared<QuietLogger>(),
                                                      std::make_shared<FavouriteOnly>(), nullptr, nullptr, nullptr,
                                                      std::make_shared<PaintedListBench::AllRoles>(), nullptr, nullptr);
        });
        std::shared_ptr<MediaManager> pictures = large ? large->cache() : std::make_shared<CachedPictures>();
        i.registerSingleton<MediaManager>([pictures](Injector&) { return pictures; });
        i.registerFactory<MediaBloC>([pictures](Injector&) { return std::make_shared<MediaBloC>(pictures); });
    }
    ~Registry() { Injector::setInstanceForTesting(nullptr); }

    std::unique_ptr<FetchedLargePictures> large;
};

ConversationPage::Arguments arguments()
{
    ConversationPage::Arguments args;
    args.phoneNumber = QStringLiteral("+13055550177");
    args.conversationUuid = QStringLiteral("cv-1");
    args.name = QStringLiteral("Bruno Baker");
    return args;
}

void paint(QWidget& page)
{
    QPixmap frame(page.size());
    page.render(&frame);
    benchmark::DoNotOptimize(frame);
}

// From the screen's creation to its first frame with the messages.
void BM_FirstFrame(benchmark::State& state)
{
    Registry registry;
    {
        // Fonts, styles and glyphs warm.
        ConversationPage warm(arguments());
        warm.resize(900, 700);
        paint(warm);
    }
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ConversationPage page(arguments());
        page.resize(900, 700);
        page.show();
        settle();
        paint(page);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        page.hide();
    }
    PaintedListBench::frameCounters(state, "first_frame", times);
}

// Every older page, a scroll to the oldest end each, to the last message of
// `count`; then the whole conversation a screen at a time.
void pageToTheOldest(benchmark::State& state, int count, int pictureEvery)
{
    Registry registry(count, pictureEvery);
    {
        ConversationPage warm(arguments());
        warm.resize(900, 700);
        paint(warm);
    }
    std::vector<double> pages;
    double grownMb = 0;
    double tilesMade = 0, picturesShown = 0;
    int mostTiles = 0;
    for (auto _ : state) {
        const long before = PaintedListBench::residentKb();
        auto* page = new ConversationPage(arguments());
        page->resize(900, 700);
        page->show();
        settle();
        MessageListView* list = page->list();
        while (list->items().size() < count) {
            QElapsedTimer timer;
            timer.start();
            list->setOffsetFromNewest(list->maximumOffset());
            settle();
            paint(*page);
            pages.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        // The whole conversation once more, a screen at a time, every
        // picture in reach shown.
        for (int offset = 0; offset < list->maximumOffset(); offset += 700) {
            list->setOffsetFromNewest(offset);
            settle();
            paint(*page);
            for (const MediaWidget* tile : list->viewport()->findChildren<MediaWidget*>(Qt::FindDirectChildrenOnly)) {
                ++tilesMade;
                if (tile->pictureDecoded()) ++picturesShown;
            }
            mostTiles = std::max(mostTiles, list->mediaTileCount());
        }
        grownMb = static_cast<double>(PaintedListBench::residentKb() - before) / 1024.0;
        delete page;
        settle();
    }
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["grown_MB"] = grownMb;
    // Tiles seen over the screens and how many of them showed their picture;
    // the most tiles live at once.
    state.counters["tiles_seen"] = tilesMade;
    state.counters["pictures_shown"] = picturesShown;
    state.counters["most_live_tiles"] = mostTiles;
    PaintedListBench::frameCounters(state, "page", pages);
}

void BM_PageToTheOldest(benchmark::State& state)
{
    pageToTheOldest(state, kMessages, kPictureEvery);
}

// 200 messages, every one with a picture: the most tiles live at once.
void BM_TwoHundredPictures(benchmark::State& state)
{
    pageToTheOldest(state, 200, 1);
}

// CPU time the calling thread has used, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Messages (as many as the argument says), each with a 5600 x 5600
// picture never decoded before, in the program's own attachment cache,
// scrolled a third of a screen at a time, down and back up: the longest the
// event loop stood still (a 2 ms heartbeat's longest gap) while the tiles
// were made, dropped and made again; the gap's own CPU time on the window's
// thread beside it (on a busy machine a gap is mostly the thread waiting for
// a processor, and the CPU figure is the part the screen itself spent); and,
// once every decoding asked for on the way has ended, how many decodings each
// picture took.
void BM_ScrollLargePictures(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Registry registry(count, 1, true);
    double longest = 0;
    double longestCpu = 0;
    double decodes = 0;
    for (auto _ : state) {
        const int decodedBefore = PictureDecoder::decodeCount();
        auto* page = new ConversationPage(arguments());
        page->resize(900, 700);
        page->show();
        settle();
        MessageListView* list = page->list();
        while (list->items().size() < count) {
            list->setOffsetFromNewest(list->maximumOffset());
            settle();
        }
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.elapsed();
        qint64 worst = 0;
        double lastCpu = threadCpuMs();
        double worstCpu = 0;
        QTimer heartbeat;
        heartbeat.setInterval(2);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            const double cpu = threadCpuMs();
            worst = std::max(worst, now - last);
            worstCpu = std::max(worstCpu, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
        });
        const auto run = [&](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        heartbeat.start();
        last = clock.elapsed();
        lastCpu = threadCpuMs();
        std::vector<int> offsets;
        for (int offset = 0; offset <= list->maximumOffset(); offset += 230) offsets.push_back(offset);
        const std::vector<int> down = offsets;
        offsets.insert(offsets.end(), down.rbegin(), down.rend());
        for (const int offset : offsets) {
            list->setOffsetFromNewest(offset);
            run(16);
        }
        heartbeat.stop();
        longest = static_cast<double>(worst);
        longestCpu = worstCpu;
        // The decodings asked for on the way end in the background: counted
        // once none has ended for a few seconds (one takes well under one).
        int seen = PictureDecoder::decodeCount();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 4000) {
            run(100);
            if (PictureDecoder::decodeCount() != seen) {
                seen = PictureDecoder::decodeCount();
                quiet.restart();
            }
        }
        decodes = PictureDecoder::decodeCount() - decodedBefore;
        delete page;
        settle();
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_stall_cpu_ms"] = longestCpu;
    state.counters["decodes"] = decodes;
    state.counters["pictures"] = count;
    state.counters["decodes_per_picture"] = decodes / count;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_FirstFrame", BM_FirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PageToTheOldest", BM_PageToTheOldest)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TwoHundredPictures", BM_TwoHundredPictures)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScrollLargePictures", BM_ScrollLargePictures)
        ->Arg(120)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
