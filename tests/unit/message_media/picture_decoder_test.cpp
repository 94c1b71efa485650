#include "support/child_test.h"
#include "support/png_test_file.h"
#include "support/wait.h"
#include "ui/media_manager/photo_view_widget.h"
#include "ui/media_manager/picture_decoder.h"
#include "ui/message/conversation/file_carousel.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using Fit = PictureDecoder::Fit;
using Picture = PictureDecoder::Picture;
using Samples = PngTestFile::Samples;

// Qt's readers refuse to allocate more than this while the guard lives: a
// picture decoded whole on its way to a thumbnail fails under it.
class AllocationLimit {
public:
    explicit AllocationLimit(int megabytes) : before_(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(before_); }

private:
    int before_;
};

// How far a colour is from another, summed over the channels.
int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class PictureDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString png(const char* name, const PngTestFile::Spec& spec)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(PngTestFile::disc(path, spec)) << name;
        return path;
    }
    QString saved(const char* name, const QImage& image, const char* format)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, format)) << name;
        return path;
    }

    QTemporaryDir dir;
};

// A picture within the pixel bound shows at the size asked, whatever it would
// take decoded whole: a 16-bit PNG of 5600 x 5600 (250 MB decoded whole, past
// Qt's allocation limit) as much as one with a palette or in grey, which Qt
// decodes whole before it scales. Under a tiny allocation limit the PNGs still
// decode: nothing of them is ever decoded whole.
TEST_F(PictureDecoderTest, PicturesWithinTheBoundShowAtTheSizeAskedNeverDecodedWhole)
{
    const QSize big(5600, 5600);
    const QSize mid(3000, 3000);
    const QList<QRgb> blackAndWhite{qRgb(255, 255, 255), qRgb(0, 0, 0)};
    QImage photo(3000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::white);
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(1500, 1500), 1446, 1446);
    }
    struct Case {
        const char* what;
        QString path;
        // Read under an allocation limit of 1 MB.
        bool limited;
    };
    const std::vector<Case> cases = {
        {"a 5600 x 5600 16-bit colour PNG", png("rgb16.png", {big, Samples::rgb, 16}), true},
        {"a 16-bit grey PNG with transparency", png("grey-alpha16.png", {mid, Samples::greyAlpha, 16}), true},
        {"an 8-bit colour PNG with transparency", png("rgba8.png", {mid, Samples::rgba, 8}), true},
        {"a PNG with a palette", png("palette.png", {mid, Samples::palette, 8, false, blackAndWhite}), true},
        {"a 1-bit grey PNG", png("grey1.png", {mid, Samples::grey, 1}), true},
        // Decoded by its own library at a smaller scale, at most twice the size asked.
        {"a JPEG", saved("photo.jpeg", photo, "JPEG"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<AllocationLimit> limit = c.limited ? std::optional<AllocationLimit>(1) : std::nullopt;
        for (const int side : {400, 1920}) {
            SCOPED_TRACE(side);
            const int before = PictureDecoder::decodeCount();
            const Picture picture = PictureDecoder::read(c.path, side, Fit::side);
            ASSERT_FALSE(picture.image.isNull());
            EXPECT_FALSE(picture.tooLarge);
            EXPECT_EQ(picture.image.size(), QSize(side, side));
            EXPECT_EQ(PictureDecoder::decodeCount() - before, 1);
            // The disc in the middle, white around it.
            EXPECT_LE(distance(picture.image.pixelColor(side / 2, side / 2), Qt::black), 24);
            EXPECT_LE(distance(picture.image.pixelColor(side / 40, side / 40), Qt::white), 24);
            EXPECT_LE(distance(picture.image.pixelColor(side / 2, 2), Qt::white), 24);
            EXPECT_LE(distance(picture.image.pixelColor(side / 2, side / 20), Qt::black), 24);
        }
    }
}

// Each pixel of a smaller picture is the mean of what it stands for, the
// colours weighted by their opacity: a transparent pixel's colour does not
// bleed into its neighbours.
TEST_F(PictureDecoderTest, ColoursAreAveragedByTheirOpacity)
{
    const QString path = dir.filePath(QStringLiteral("stripes.png"));
    // Columns of opaque blue and fully transparent red, one pixel each.
    ASSERT_TRUE(PngTestFile::write(path, {{800, 600}, Samples::rgba, 8}, [](int, QRgb* pixels) {
        for (int x = 0; x < 800; ++x) pixels[x] = x % 2 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255);
    }));
    const QImage image = PictureDecoder::read(path, 200, Fit::width).image;
    ASSERT_EQ(image.size(), QSize(200, 150));
    const QColor seen = image.pixelColor(100, 75);
    EXPECT_EQ(seen.red(), 0);
    EXPECT_EQ(seen.blue(), 255);
    EXPECT_NEAR(seen.alpha(), 128, 1);
}

// Fitting: to a width, within a side, or covering a square (the middle of the
// picture, a small one enlarged) as the avatars and the picked files' tiles
// show them.
TEST_F(PictureDecoderTest, PicturesAreFittedAsAsked)
{
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(PngTestFile::write(wide, {{6000, 3000}, Samples::rgb, 8}, [](int, QRgb* pixels) {
        // Red on the outer quarters, green in the middle half.
        for (int x = 0; x < 6000; ++x) pixels[x] = x < 1500 || x >= 4500 ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
    }));
    QImage tiny(10, 10, QImage::Format_RGB32);
    tiny.fill(Qt::blue);
    const QString small = saved("tiny.jpeg", tiny, "JPEG");
    struct Case {
        const char* what;
        QString path;
        int size;
        Fit fit;
        QSize expected;
    };
    const Case cases[] = {
        {"a width", wide, 400, Fit::width, {400, 200}},
        {"a side", wide, 400, Fit::side, {400, 200}},
        {"a square covered", wide, 57, Fit::cover, {57, 57}},
        {"a small picture covers its square", small, 57, Fit::cover, {57, 57}},
        {"a small picture is not enlarged to a side", small, 57, Fit::side, {10, 10}},
        {"whole", small, 0, Fit::side, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture picture = PictureDecoder::read(c.path, c.size, c.fit);
        ASSERT_EQ(picture.image.size(), c.expected);
    }
    // Whole, only within the bound on the pixels shown: beyond it, refused
    // for its size.
    const Picture whole = PictureDecoder::read(wide, 0, Fit::side);
    EXPECT_TRUE(whole.image.isNull());
    EXPECT_TRUE(whole.tooLarge);
    EXPECT_EQ(whole.stored, QSize(6000, 3000));
    // The square is the middle of the wide picture: green to its edges.
    const QImage square = PictureDecoder::read(wide, 57, Fit::cover).image;
    for (const QPoint at : {QPoint(1, 28), QPoint(28, 28), QPoint(55, 28)})
        EXPECT_LE(distance(square.pixelColor(at), Qt::green), 24) << at.x();
    // The same from a fetched answer held in memory.
    QFile file(wide);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(PictureDecoder::read(file.readAll(), 57, Fit::cover).image, square);
    QImage tall(300, 5000, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    QByteArray tallBytes;
    QBuffer buffer(&tallBytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(tall.save(&buffer, "JPEG"));
    EXPECT_EQ(PictureDecoder::read(tallBytes, 57, Fit::cover).image.size(), QSize(57, 57));
    EXPECT_TRUE(PictureDecoder::read(QByteArray("GIF89a garbage"), 38, Fit::cover).image.isNull());
    EXPECT_TRUE(PictureDecoder::read(QByteArray(), 38, Fit::cover).image.isNull());
}

// A picture past the pixel bound, or one that could only be decoded whole and
// would take too much so, is refused for its size, read from its header
// alone: the caller can say so. Anything that is not a JPEG or a PNG (told by
// its content) is no picture at all.
TEST_F(PictureDecoderTest, PicturesTooLargeAreRefusedForTheirSizeBeforeAnyDecoding)
{
    const auto header = [&](const char* name, const PngTestFile::Spec& spec) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(PngTestFile::headerOnly(path, spec)) << name;
        return path;
    };
    QImage flat(64, 48, QImage::Format_RGB32);
    flat.fill(Qt::darkCyan);
    struct Case {
        const char* what;
        QString path;
        bool tooLarge;
        QSize stored;
    };
    const std::vector<Case> cases = {
        {"12000 x 12000", header("huge.png", {{12000, 12000}, Samples::grey, 1}), true, {12000, 12000}},
        {"interlaced, 70 MB whole", header("interlaced.png", {{4200, 4200}, Samples::rgba, 8, true}), true, {4200, 4200}},
        {"a BMP named .png", saved("bmp.png", flat, "BMP"), false, {}},
        {"not a picture", dir.filePath(QStringLiteral("missing.png")), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = PictureDecoder::decodeCount();
        const Picture picture = PictureDecoder::read(c.path, 400, Fit::side);
        EXPECT_TRUE(picture.image.isNull());
        EXPECT_EQ(picture.tooLarge, c.tooLarge);
        EXPECT_EQ(picture.stored, c.stored);
        EXPECT_EQ(PictureDecoder::decodeCount(), before);
    }
    // An interlaced PNG small enough is decoded whole, then scaled.
    const QString interlaced = dir.filePath(QStringLiteral("small-interlaced.png"));
    ASSERT_TRUE(PngTestFile::disc(interlaced, {{1000, 1000}, Samples::rgb, 8, true}));
    const Picture shown = PictureDecoder::read(interlaced, 400, Fit::side);
    EXPECT_EQ(shown.image.size(), QSize(400, 400));
    EXPECT_LE(distance(shown.image.pixelColor(200, 200), Qt::black), 24);
}

// A PNG cut short or damaged anywhere is read safely and is never taken for
// one too large: every cut of a small picture, and bytes changed all along
// it, of each kind of samples (an interlaced one too).
TEST_F(PictureDecoderTest, BrokenPngsAreReadSafely)
{
    const QList<QRgb> colours{qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 30, 30)};
    const std::vector<PngTestFile::Spec> specs = {
        {{300, 200}, Samples::rgb, 16},
        {{300, 200}, Samples::palette, 2, false, colours},
        {{300, 200}, Samples::greyAlpha, 8},
        {{300, 200}, Samples::rgba, 8, true},
    };
    for (const PngTestFile::Spec& spec : specs) {
        SCOPED_TRACE(int(spec.samples));
        const QString path = dir.filePath(QStringLiteral("whole.png"));
        ASSERT_TRUE(PngTestFile::write(path, spec, [&](int y, QRgb* pixels) {
            for (int x = 0; x < spec.size.width(); ++x) pixels[x] = colours.at((x / 7 + y / 5) % 3);
        }));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        ASSERT_FALSE(PictureDecoder::read(whole, 100, Fit::side).image.isNull());
        for (qsizetype cut = 0; cut < whole.size(); cut += std::max<qsizetype>(1, whole.size() / 97)) {
            const Picture picture = PictureDecoder::read(whole.left(cut), 100, Fit::side);
            EXPECT_FALSE(picture.tooLarge);
        }
        for (qsizetype at = 8; at < whole.size(); at += std::max<qsizetype>(1, whole.size() / 89)) {
            QByteArray damaged = whole;
            damaged[at] = static_cast<char>(damaged.at(at) ^ 0x5A);
            (void)PictureDecoder::read(damaged, 100, Fit::cover);
        }
    }
}

// Decodings answer on the UI thread; one picture asked by several at once is
// decoded once, a refusal for size is kept like a picture, and an answer for
// a context gone is dropped.
TEST_F(PictureDecoderTest, DecodingsAreSharedKeptAndAnsweredWhileTheirContextLives)
{
    const QString path = png("shared.png", {{2000, 2000}, Samples::rgb, 8});
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(PngTestFile::headerOnly(huge, {{12000, 12000}, Samples::grey, 1}));
    QObject first;
    auto gone = std::make_unique<QObject>();
    std::vector<QSize> answered;
    bool goneAnswered = false;
    std::optional<Picture> refusal;
    const int before = PictureDecoder::decodeCount();
    PictureDecoder::decode(path, 300, &first, [&](const Picture& p) { answered.push_back(p.image.size()); }, Fit::side);
    PictureDecoder::decode(path, 300, &first, [&](const Picture& p) { answered.push_back(p.image.size()); }, Fit::side);
    PictureDecoder::decode(path, 300, gone.get(), [&](const Picture&) { goneAnswered = true; }, Fit::side);
    PictureDecoder::decode(huge, 300, &first, [&](const Picture& p) { refusal = p; }, Fit::side);
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 2 && refusal.has_value(); }));
    EXPECT_EQ(answered, (std::vector<QSize>{{300, 300}, {300, 300}}));
    EXPECT_EQ(PictureDecoder::decodeCount() - before, 1);
    EXPECT_TRUE(refusal->tooLarge);
    EXPECT_TRUE(PictureDecoder::cached(path, 300, Fit::side).has_value());
    const std::optional<Picture> keptRefusal = PictureDecoder::cached(huge, 300, Fit::side);
    ASSERT_TRUE(keptRefusal.has_value());
    EXPECT_TRUE(keptRefusal->tooLarge);
    // Another fit is another picture.
    EXPECT_FALSE(PictureDecoder::cached(path, 300, Fit::cover).has_value());
    settle();
    EXPECT_FALSE(goneAnswered);
}

// A figure of this process's memory in /proc/self/status, in kB.
long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        long value = 0;
        if (word == key && status >> value) return value;
    }
    return -1;
}

const char* nameOf(Fit fit)
{
    return fit == Fit::cover ? "cover" : fit == Fit::width ? "width" : "side";
}

// Whatever the picture's shape and its fit, a decoding holds at its peak no
// more than the bound: pictures a million pixels long one way and fifty the
// other (the most PNG allows; JPEG stops at 65500) and ordinary photos,
// fitted as the picked files' tiles (a square), to a width, and as the
// viewer fits them at its largest. Each is decoded by the real decoder in a
// process of its own, its peak memory measured there; one that cannot be
// shown within the bound (fifty pixels wide and a million high, kept fifty
// wide; a large progressive JPEG) is refused for its size.
TEST(PictureDecoderPeak, EveryShapeAndFitDecodesWithinTheBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto png = [&](const char* name, QSize size) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(size.width() > 10000 || size.height() > 10000
                        ? PngTestFile::flat(path, {size, Samples::rgb, 8}, qRgb(0, 0, 0))
                        : PngTestFile::disc(path, {size, Samples::rgb, 8}))
            << name;
        return path;
    };
    const auto jpeg = [&](const char* name, QSize size, bool progressive = false) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(QString::fromLatin1(name));
        QImageWriter writer(path, "jpeg");
        writer.setProgressiveScanWrite(progressive);
        EXPECT_TRUE(writer.write(image)) << name;
        return path;
    };
    struct Shape {
        const char* what;
        QString path;
        QSize size;
        // Refused for its size whatever the fit: libjpeg would hold the
        // whole of this progressive JPEG, 140 MB, while decoding it.
        bool refused = false;
    };
    const Shape shapes[] = {
        {"a PNG 1,000,000 x 50", png("wide.png", {1'000'000, 50}), {1'000'000, 50}},
        {"a PNG 50 x 1,000,000", png("tall.png", {50, 1'000'000}), {50, 1'000'000}},
        {"a PNG photo 4000 x 3000", png("photo.png", {4000, 3000}), {4000, 3000}},
        {"a JPEG 65000 x 50", jpeg("wide.jpeg", {65000, 50}), {65000, 50}},
        {"a JPEG 50 x 65000", jpeg("tall.jpeg", {50, 65000}), {50, 65000}},
        {"a JPEG photo 8000 x 6000", jpeg("photo.jpeg", {8000, 6000}), {8000, 6000}},
        {"a progressive JPEG 4000 x 3000", jpeg("progressive.jpeg", {4000, 3000}, true), {4000, 3000}},
        {"a progressive JPEG 8000 x 6000", jpeg("large-progressive.jpeg", {8000, 6000}, true), {8000, 6000}, true},
    };
    struct Fitting {
        Fit fit;
        int size;
    };
    const Fitting fittings[] = {
        {Fit::cover, FileCarouselTile::kTile * 2},
        {Fit::width, 300},
        {Fit::side, PhotoViewWidget::kMaxSide},
    };
    const qint64 boundKb = PictureDecoder::kMaxDecodeBytes / 1024;
    for (const Shape& shape : shapes) {
        for (const Fitting& fitting : fittings) {
            SCOPED_TRACE(std::string(shape.what) + ", " + nameOf(fitting.fit) + " " + std::to_string(fitting.size));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QUORVIX_TEST_PICTURE"), shape.path);
            env.insert(QStringLiteral("QUORVIX_TEST_FIT"), QString::fromLatin1(nameOf(fitting.fit)));
            env.insert(QStringLiteral("QUORVIX_TEST_SIZE"), QString::number(fitting.size));
            // Under AddressSanitizer, memory freed is not kept aside: it
            // would count as held.
            const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
            const ChildTestRun run = runChildTest(QStringLiteral("PictureDecoderPeakChild.DecodesOnePicture"), 120000, env);
            ASSERT_TRUE(run.ended) << run.output.toStdString();
            ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
            const QRegularExpressionMatch found =
                QRegularExpression(QStringLiteral("peak growth: (\\d+) kB, shown: (\\d+) x (\\d+), too large: (\\d)"))
                    .match(run.output);
            ASSERT_TRUE(found.hasMatch()) << run.output.toStdString();
            const qint64 growthKb = found.captured(1).toLongLong();
            const QSize shown(found.captured(2).toInt(), found.captured(3).toInt());
            const bool tooLarge = found.captured(4) == QLatin1String("1");
            EXPECT_LT(growthKb, boundKb);
            // Shown as asked, or refused for its size only where it cannot be.
            const bool narrowAndLong = fitting.fit == Fit::width && shape.size.width() < fitting.size
                && qint64(shape.size.width()) * shape.size.height() > PictureDecoder::kMaxShownPixels;
            EXPECT_EQ(tooLarge, narrowAndLong || shape.refused);
            if (tooLarge) continue;
            switch (fitting.fit) {
            case Fit::cover:
                EXPECT_EQ(shown, QSize(fitting.size, fitting.size));
                break;
            case Fit::width:
                EXPECT_EQ(shown.width(), std::min(fitting.size, shape.size.width()));
                break;
            case Fit::side: {
                EXPECT_LE(std::max(shown.width(), shown.height()), fitting.size);
                EXPECT_LE(qint64(shown.width()) * shown.height(), PictureDecoder::kMaxShownPixels);
                // The shape kept (to a pixel), as large as asked unless the
                // bound on pixels made it smaller.
                const bool across = shape.size.width() >= shape.size.height();
                const int longer = across ? shown.width() : shown.height();
                const int shorter = across ? shown.height() : shown.width();
                const qreal factor = qreal(longer) / std::max(shape.size.width(), shape.size.height());
                EXPECT_NEAR(shorter, std::max(1.0, std::min(shape.size.width(), shape.size.height()) * factor), 1.0);
                EXPECT_TRUE(longer == std::min(fitting.size, std::max(shape.size.width(), shape.size.height()))
                            || qint64(shown.width()) * shown.height() > PictureDecoder::kMaxShownPixels * 9 / 10)
                    << longer;
                break;
            }
            }
        }
    }
}

TEST(PictureDecoderPeakChild, DecodesOnePicture)
{
    QUORVIX_CHILD_ONLY();
    const QString path = qEnvironmentVariable("QUORVIX_TEST_PICTURE");
    const QString fitName = qEnvironmentVariable("QUORVIX_TEST_FIT");
    const Fit fit = fitName == QLatin1String("cover") ? Fit::cover
                    : fitName == QLatin1String("width") ? Fit::width
                                                        : Fit::side;
    const int size = qEnvironmentVariableIntValue("QUORVIX_TEST_SIZE");
    // The readers loaded and warmed first: their one-time cost is not the
    // decoding's.
    for (const char* format : {"PNG", "JPEG"}) {
        QImage small(64, 64, QImage::Format_RGB32);
        small.fill(Qt::gray);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(small.save(&buffer, format));
        ASSERT_FALSE(PictureDecoder::read(bytes, 32, fit).image.isNull());
    }
    // The peak of the resident memory set back to what is in use now.
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const long before = statusKb("VmRSS:");
    ASSERT_GT(before, 0);
    ASSERT_LE(statusKb("VmHWM:"), before + 512) << "the peak could not be set back";
    const Picture picture = PictureDecoder::read(path, size, fit);
    const long peak = statusKb("VmHWM:");
    std::printf("peak growth: %ld kB, shown: %d x %d, too large: %d\n", peak - before, picture.image.width(),
                picture.image.height(), picture.tooLarge ? 1 : 0);
    std::fflush(stdout);
    EXPECT_TRUE(picture.tooLarge || !picture.image.isNull());
}

// Quitting does not wait for the decodings still waiting their turn: they are
// dropped, and those under way stop at their next row.
TEST(PictureDecoderQuit, QuittingDoesNotWaitForTheDecodingsStillQueued)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("slow.png"));
    ASSERT_TRUE(PngTestFile::disc(path, {{3000, 3000}, Samples::rgb, 16}));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVIX_TEST_PICTURE"), path);
    const ChildTestRun run = runChildTest(QStringLiteral("PictureDecoderQuitChild.QueuesDecodingsAndQuits"), 60000, env);
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QRegularExpressionMatch found = QRegularExpression(QStringLiteral("decoded at the end: (\\d+)")).match(run.output);
    ASSERT_TRUE(found.hasMatch()) << run.output.toStdString();
    // Twelve were asked for; only those under way by then had begun (one or
    // two on each of the pool's two threads, on a busy machine).
    EXPECT_LE(found.captured(1).toInt(), 4) << run.output.toStdString();
}

TEST(PictureDecoderQuitChild, QueuesDecodingsAndQuits)
{
    QUORVIX_CHILD_ONLY();
    const QString path = qEnvironmentVariable("QUORVIX_TEST_PICTURE");
    // Twelve sizes of one picture: twelve decodings.
    for (int i = 0; i < 12; ++i) PictureDecoder::decode(path, 100 + i, nullptr, {}, Fit::side);
    // Said as the application goes, after the decoder's own ending (connected
    // before, it runs first).
    QObject::connect(qApp, &QObject::destroyed, [] {
        std::printf("decoded at the end: %d\n", PictureDecoder::decodeCount());
        std::fflush(stdout);
    });
}

}  // namespace
