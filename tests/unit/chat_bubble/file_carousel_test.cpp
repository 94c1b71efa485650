/*
 * Checks the strip of picked files: how a path becomes a tile, what tapping and removing do, how
 * pictures are decoded and painted, and how far apart the tiles stand. The fixture gives each test
 * a temporary directory of real files and puts a recording launcher in place of the one that opens
 * files. Pictures are decoded in the background, so a test waits until a tile's decoding() is
 * false before it reads the final broken flag or the painted pixels.
 */
#include "support/png_test_file.h"
#include "support/wait.h"
#include "ui/media_manager/picture_decoder.h"
#include "ui/message/conversation/file_carousel.h"
#include "utils/quorvix_open_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FileCarouselTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The launcher is set through a static call and captures this fixture, so it must be
        // cleared before the fixture goes.
        QuorvixOpenFile::setLauncher([this](const QUrl& url) {
            opened.push_back(url.toLocalFile());
            return true;
        });
    }
    // GoogleTest runs this before it destroys the fixture, and also when an ASSERT in SetUp fails,
    // so the captured pointer does not outlive its object.
    void TearDown() override { QuorvixOpenFile::setLauncher({}); }

    // The QFile closes as the function returns, so the bytes are on disk before a tile reads them.
    // A failed open is an EXPECT because ASSERT needs a function that returns void.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The format is passed explicitly, so the bytes follow it and not the suffix in the name.
    QString photo(const QString& name, const char* format)
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(200, 80, 40));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // Removes its files when the fixture is destroyed, so the paths stay valid for the whole test
    // body.
    QTemporaryDir dir;
    std::vector<QString> opened;
};

TEST_F(FileCarouselTest, TilesByExtensionIgnoringCase)
{
    const QString report = write(QStringLiteral("report.PDF"), "%PDF-1.4");
    const QString shot = photo(QStringLiteral("photo.JPG"), "JPEG");
    const QString broken = write(QStringLiteral("broken.png"), "not a picture");
    const QString bare = write(QStringLiteral("README"), "text");
    FileCarousel strip({FileSelectedModel(report), FileSelectedModel(shot), FileSelectedModel(broken),
                        FileSelectedModel(bare)},
                       {});
    const QList<FileCarouselTile*> tiles = strip.tiles();
    ASSERT_EQ(tiles.size(), 4);
    // The broken flag is final only when decoding ends: a tile that is still decoding is not
    // broken yet.
    ASSERT_TRUE(waitUntil([&] { return !tiles[1]->decoding() && !tiles[2]->decoding(); }));
    EXPECT_FALSE(tiles[0]->isImage());
    EXPECT_EQ(tiles[0]->extensionLabel(), QStringLiteral("PDF"));
    EXPECT_TRUE(tiles[1]->isImage());
    EXPECT_FALSE(tiles[1]->isBroken());
    EXPECT_TRUE(tiles[2]->isBroken());
    // No dot: the whole path is the extension.
    EXPECT_EQ(tiles[3]->extensionLabel(), bare.toUpper());
    EXPECT_EQ(strip.height(), FileCarousel::kHeight);
    // The badge overlaps its tile's top-right corner by 4 px each way.
    EXPECT_EQ(tiles[0]->badgeRect().right() - tiles[0]->tileRect().right(), 4);
    // The operands swap because y grows downwards: a badge that sticks out has the larger right
    // but the smaller top.
    EXPECT_EQ(tiles[0]->tileRect().top() - tiles[0]->badgeRect().top(), 4);
}

TEST_F(FileCarouselTest, ATapOpensFilesButNotPicturesAndTheBadgeRemoves)
{
    const QString report = write(QStringLiteral("report.pdf"), "%PDF-1.4");
    const QString shot = photo(QStringLiteral("photo.png"), "PNG");
    QList<FileSelectedModel> files{FileSelectedModel(report), FileSelectedModel(shot)};
    // The callback needs the carousel that is being built with it, so it captures this pointer by
    // reference. It must be set before the first remove().
    FileCarousel* strip = nullptr;
    std::vector<QString> removed;
    FileCarousel carousel(files, [&](const FileSelectedModel& file) {
        removed.push_back(file.path);
        // The test owns the list: it drops the file here and hands the shorter list back. All this
        // runs inside the tile's own remove() call, as the checks below follow without an event
        // loop.
        files.removeIf([&](const FileSelectedModel& f) { return f.path == file.path; });
        strip->setFiles(files);
    });
    strip = &carousel;
    carousel.tiles()[1]->tap();
    EXPECT_TRUE(opened.empty());
    carousel.tiles()[0]->tap();
    ASSERT_EQ(opened.size(), 1u);
    // The launcher gets the path with symbolic links resolved, which matters where the temporary
    // directory is itself reached through one. The remove callback gets the path as it was given.
    EXPECT_EQ(opened[0], QFileInfo(report).canonicalFilePath());

    carousel.tiles()[0]->remove();
    EXPECT_EQ(removed, std::vector<QString>{report});
    ASSERT_EQ(carousel.tiles().size(), 1);
    // The tiles are asked for again after each removal: index 0 was the report and is now the
    // photo.
    carousel.tiles()[0]->remove();
    EXPECT_TRUE(carousel.files().isEmpty());
    EXPECT_TRUE(carousel.tiles().isEmpty());
}

// Every picked picture shows in its own colours, whatever its pixel format:
// before, a PNG with a palette (a flat colour, as an image editor saves it)
// showed as black and white dots.
TEST_F(FileCarouselTest, EveryPictureShowsInItsOwnColours)
{
    const QColor sky(135, 206, 235);
    const auto saved = [&](const char* name, QImage image, const char* format) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, format)) << name;
        return path;
    };
    QImage rgb(800, 600, QImage::Format_RGB32);
    rgb.fill(sky);
    // Both palette entries are the sky colour, so whichever bit a pixel holds, any black or white
    // comes from the conversion.
    QImage onePalette(800, 600, QImage::Format_Mono);
    onePalette.setColorTable({sky.rgb(), sky.rgb()});
    onePalette.fill(0);
    QImage palette(800, 600, QImage::Format_Indexed8);
    palette.setColorTable({sky.rgb(), qRgb(0, 0, 0)});
    palette.fill(0);
    QImage grey(800, 600, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    struct Case {
        const char* what;
        QString path;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {"a full-colour PNG", saved("rgb.png", rgb, "PNG"), sky},
        {"a JPEG", saved("photo.jpg", rgb, "JPEG"), sky},
        {"a PNG with a 1-bit palette", saved("mono.png", onePalette, "PNG"), sky},
        {"a PNG with an 8-bit palette", saved("indexed.png", palette, "PNG"), sky},
        {"a grey PNG", saved("grey.png", grey, "PNG"), QColor(128, 128, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileCarousel strip({FileSelectedModel(c.path)}, {});
        // value(0) gives a null pointer for an empty list, which the ASSERT reports instead of
        // reading out of range.
        FileCarouselTile* tile = strip.tiles().value(0);
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !tile->decoding(); }));
        ASSERT_FALSE(tile->isBroken());
        const QImage shown = tile->grab().toImage();
        const QRect area = tile->tileRect().adjusted(12, 12, -12, -12);
        // The last point is the right-hand neighbour of the first: in a pattern of alternating
        // dots one of the two would miss the colour.
        for (const QPoint& at : {area.topLeft(), area.center(), area.bottomRight(), area.topLeft() + QPoint(1, 0)}) {
            const QColor seen = shown.pixelColor(at);
            // The three channel differences are summed, and 24 leaves room for JPEG loss. Black in
            // place of the sky colour would give 135 + 206 + 235 = 576, and white 120 + 49 + 20 =
            // 189.
            EXPECT_LE(std::abs(seen.red() - c.expected.red()) + std::abs(seen.green() - c.expected.green())
                          + std::abs(seen.blue() - c.expected.blue()),
                      24)
                << "at " << at.x() << "," << at.y() << ": " << seen.name().toStdString();
        }
    }
}

// A picked picture is decoded by the pictures' decoder, away from the UI
// thread, straight to the tile's size: a flat 7000 x 7000 PNG (a palette,
// which Qt decodes whole before it scales) shows under an allocation limit
// far below its whole size. A strip made again (a file added or removed)
// shows it at once, without decoding it again; a file that is not a JPEG or
// a PNG by its content shows the broken-picture icon.
TEST_F(FileCarouselTest, PicturesAreDecodedAwayFromTheWindowOnceAtTheTileSize)
{
    const QString flat = dir.filePath(QStringLiteral("flat.png"));
    ASSERT_TRUE(PngTestFile::flat(flat, {{7000, 7000}, PngTestFile::Samples::palette, 8, false, {qRgb(135, 206, 235)}},
                                  qRgb(135, 206, 235)));
    QImage bmp(40, 40, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    const QString painted = dir.filePath(QStringLiteral("painted.png"));
    ASSERT_TRUE(bmp.save(painted, "BMP"));
    const int limit = QImageReader::allocationLimit();
    // The limit is in megabytes and holds for the whole process. Even at one byte per pixel the
    // flat picture needs 49 million bytes, while the 40 x 40 one fits easily, so size is not what
    // breaks it. The old limit returns after both tiles finish.
    QImageReader::setAllocationLimit(8);
    // The counter runs on across tests, so the checks below compare differences.
    const int before = PictureDecoder::decodeCount();
    QList<FileSelectedModel> files{FileSelectedModel(flat), FileSelectedModel(painted)};
    FileCarousel strip(files, {});
    FileCarouselTile* tile = strip.tiles().value(0);
    ASSERT_NE(tile, nullptr);
    // Not on the window's thread: the tile waits for it.
    EXPECT_TRUE(tile->decoding());
    EXPECT_FALSE(tile->isBroken());
    ASSERT_TRUE(waitUntil([&] { return !tile->decoding() && !strip.tiles()[1]->decoding(); }, 20000));
    QImageReader::setAllocationLimit(limit);
    EXPECT_FALSE(tile->isBroken());
    EXPECT_TRUE(strip.tiles()[1]->isBroken());
    // Two files but one decode: the BMP under a PNG name is turned down without being counted.
    EXPECT_EQ(PictureDecoder::decodeCount() - before, 1);
    const QImage shown = tile->grab().toImage();
    EXPECT_EQ(shown.pixelColor(tile->tileRect().center()), QColor(135, 206, 235));

    files.removeLast();
    strip.setFiles(files);
    FileCarouselTile* again = strip.tiles().value(0);
    ASSERT_NE(again, nullptr);
    // Checked without waiting: a new decode would still be running here, as it was for the first
    // strip.
    EXPECT_FALSE(again->decoding());
    EXPECT_FALSE(again->isBroken());
    EXPECT_EQ(PictureDecoder::decodeCount() - before, 1);
}

TEST_F(FileCarouselTest, TilesAreTwelvePixelsApart)
{
    const QString a = write(QStringLiteral("a.pdf"), "%PDF");
    const QString b = write(QStringLiteral("b.pdf"), "%PDF");
    FileCarousel strip({FileSelectedModel(a), FileSelectedModel(b)}, {});
    strip.resize(400, FileCarousel::kHeight);
    strip.show();
    // Lets pending show and layout events run, so that pos() below is the laid-out position.
    QCoreApplication::processEvents();
    const QList<FileCarouselTile*> tiles = strip.tiles();
    // tileRect() is in the tile widget's own coordinates; adding pos() brings both rectangles into
    // the strip's.
    const QRect first = tiles[0]->tileRect().translated(tiles[0]->pos());
    const QRect second = tiles[1]->tileRect().translated(tiles[1]->pos());
    // QRect::right() is the last pixel inside, hence the - 1: a tile ending at 99 and one starting
    // at 112 have 112 - 99 - 1 = 12 pixels between them.
    EXPECT_EQ(second.left() - first.right() - 1, FileCarousel::kSpacing);
}

}  // namespace
