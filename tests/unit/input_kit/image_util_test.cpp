/*
 * Writes JPEGs of an exact file size and EXIF orientation, runs them through the MMS and fax
 * preparation, and reads the results back to measure them. File size decides whether and how far
 * an image is compressed, while the displayed, upright size decides the resulting dimensions.
 * Parameter tables cover the size limits and shapes. The remaining tests cover undecodable and
 * missing sources, how the copies are kept apart on disk and removed, and the names they get.
 */
#include "utils/image_util.h"

#include "support/own_data_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A JPEG of `width` x `height` as stored, carrying an EXIF orientation
// (6: the camera was turned, show it rotated a quarter clockwise), padded
// after its end marker to exactly `totalBytes` when that is larger.
QByteArray jpegFixture(int width, int height, int orientation, qint64 totalBytes = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The left quarter is red and the rest blue, so the stored picture is not the same from both
    // sides.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 4; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    // Orientation 0 means no EXIF block is added at all.
    if (orientation != 0) {
        // The lengths are given explicitly because the data holds zero bytes, and a plain string
        // conversion would stop at the first one.
        QByteArray exif("Exif\0\0", 6);
        exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);                               // big-endian TIFF, IFD at 8
        exif += QByteArray("\0\x01", 2);                                            // one entry
        exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);                          // Orientation, SHORT, 1
        // A SHORT sits at the front of the four-byte value field, so in big-endian order
        // orientation 6 becomes 00 06 00 00.
        exif += QByteArray(1, '\0') + QByteArray(1, char(orientation)) + QByteArray(2, '\0');
        exif += QByteArray(4, '\0');                                                // no next IFD
        // A JPEG segment length counts its own two bytes but not the marker: 32 bytes of EXIF give
        // 34, written as 00 22.
        const int length = exif.size() + 2;
        QByteArray segment("\xFF\xE1", 2);
        segment += char(length >> 8);
        segment += char(length & 0xFF);
        segment += exif;
        // Offset 2 is just behind the two-byte start-of-image marker, which has to stay first.
        jpeg.insert(2, segment);
    }
    // The padding comes after the end marker, so it changes the file size and not the decoded
    // picture.
    if (totalBytes > jpeg.size()) jpeg += QByteArray(totalBytes - jpeg.size(), '\0');
    return jpeg;
}

// Gives the size as displayed, with the EXIF orientation applied, so a stored 400 x 200 with
// orientation 6 measures 200 x 400. A file that cannot be decoded gives 0 x 0.
QSize sizeOf(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().size();
}

class ImageUtilTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes, const QString& extension = QStringLiteral("jpg"))
    {
        // The random part gives each source a name of its own, so copies named after their sources
        // can be told apart between calls.
        const QString base = QStringLiteral("img_") + QUuid::createUuid().toString(QUuid::Id128);
        const QString path = dir.filePath(base + QLatin1Char('.') + extension);
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return path;
    }
    OwnDataFolder data;
    QTemporaryDir dir;
};

// One row of the MMS table. When unchanged is true there is no plan, and percent and quality are
// placeholders that are not compared.
struct MmsCase {
    const char* name;
    qint64 bytes;
    bool unchanged;
    int percent;
    int quality;
};

class ImageUtilMmsTest : public ImageUtilTest, public ::testing::WithParamInterface<MmsCase> {};

// Checks the plan computed from the byte count first, then that a real file of that size is
// treated according to it.
TEST_P(ImageUtilMmsTest, ScalesUprightImageByFileSize)
{
    const MmsCase& c = GetParam();
    const auto plan = ImageUtil::mmsCompression(c.bytes);
    ASSERT_EQ(plan.has_value(), !c.unchanged);
    if (plan) {
        EXPECT_EQ(plan->percent, c.percent);
        EXPECT_EQ(plan->quality, c.quality);
    }
    // Stored 400 x 200, shown upright as 200 x 400.
    const QString source = write(jpegFixture(400, 200, 6, c.bytes));
    // Padding can only grow a file, so this stops the test if the encoded JPEG was already larger
    // than the row asks for.
    ASSERT_EQ(QFileInfo(source).size(), c.bytes);
    const QString result = ImageUtil::prepareImageToMMS(source);
    if (c.unchanged) {
        EXPECT_EQ(result, source);
        return;
    }
    // The copy keeps the source's base name: img_<id>.jpg becomes img_<id>_compressed.jpg.
    EXPECT_EQ(QFileInfo(result).fileName(), QFileInfo(source).completeBaseName() + QStringLiteral("_compressed.jpg"));
    EXPECT_TRUE(ImageUtil::isPrepared(result));
    EXPECT_TRUE(result.startsWith(ImageUtil::preparedFolder() + QLatin1Char('/')));
    // The percentage applies to the upright sides: 50 gives 100 x 200 and 25 gives 50 x 100.
    EXPECT_EQ(sizeOf(result), QSize(200 * c.percent / 100, 400 * c.percent / 100));
    // Written upright: no orientation left to apply.
    QImageReader plain(result);
    plain.setAutoTransform(false);
    EXPECT_EQ(plain.read().size(), QSize(200 * c.percent / 100, 400 * c.percent / 100));
}

// The percentage is the limit over the file size: 1900000 / 3800000 is 50 and 1900000 / 7600000 is
// 25. A file of exactly the limit is left as it is.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageUtilMmsTest,
                         ::testing::Values(MmsCase{"ExactlyLimit", 1900000, true, 0, 0},
                                           MmsCase{"Double", 3800000, false, 50, 50},
                                           MmsCase{"FourTimes", 7600000, false, 25, 25}),
                         [](const ::testing::TestParamInfo<MmsCase>& info) { return std::string(info.param.name); });

// Pins rounding and the quality rule. One byte over the limit rounds to 100 percent, yet a plan
// exists. 1900000 / 6600000 is 28.8 and rounds to 29. Quality stays at 50 down to 30 percent and
// equals the percentage below that.
TEST(ImageUtilPlanTest, QualityFollowsPercentBelowThirty)
{
    EXPECT_EQ(ImageUtil::mmsCompression(1900001)->percent, 100);
    EXPECT_EQ(ImageUtil::mmsCompression(1900001)->quality, 50);
    EXPECT_EQ(ImageUtil::mmsCompression(6333333)->percent, 30);
    EXPECT_EQ(ImageUtil::mmsCompression(6333333)->quality, 50);
    EXPECT_EQ(ImageUtil::mmsCompression(6600000)->percent, 29);
    EXPECT_EQ(ImageUtil::mmsCompression(6600000)->quality, 29);
    // The fax limit is 6 MiB, 6 * 1024 * 1024 = 6291456 bytes. The limit itself needs no
    // compression, one byte more gives a plan of 100 percent, and twice the limit gives 50.
    EXPECT_FALSE(ImageUtil::faxCompressionPercent(6291456).has_value());
    EXPECT_EQ(ImageUtil::faxCompressionPercent(6291457), 100);
    EXPECT_EQ(ImageUtil::faxCompressionPercent(12582912), 50);
}

// One row of the fax table. Zero bytes means no padding, orientation 0 means no EXIF, and expected
// is the displayed size of the result.
struct FaxCase {
    const char* name;
    qint64 bytes;
    int storedWidth;
    int storedHeight;
    int orientation;
    const char* suffix;
    QSize expected;
};

class ImageUtilFaxTest : public ImageUtilTest, public ::testing::WithParamInterface<FaxCase> {};

TEST_P(ImageUtilFaxTest, ResizesToFaxWidth)
{
    const FaxCase& c = GetParam();
    const QString source = write(jpegFixture(c.storedWidth, c.storedHeight, c.orientation, c.bytes));
    const QString result = ImageUtil::prepareImageToFax(source);
    EXPECT_EQ(QFileInfo(result).fileName(), QFileInfo(source).completeBaseName() + QString::fromUtf8(c.suffix));
    EXPECT_EQ(sizeOf(result), c.expected);
}

// Results are 826 wide with the height in proportion: 400 x 200 gives 413, and 100 x 150 is
// enlarged to 1239. With orientation 6 the upright 200 x 400 counts, giving 1652. Above 6 MiB the
// image is compressed first, so the name collects both suffixes while the final size stays the
// same.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageUtilFaxTest,
    ::testing::Values(FaxCase{"SmallLandscape", 0, 400, 200, 0, "_resized.jpg", QSize(826, 413)},
                      FaxCase{"NarrowIsEnlarged", 0, 100, 150, 0, "_resized.jpg", QSize(826, 1239)},
                      FaxCase{"RotatedByExif", 0, 400, 200, 6, "_resized.jpg", QSize(826, 1652)},
                      FaxCase{"FiveMegabytesNotRecompressed", 5000000, 400, 200, 6, "_resized.jpg", QSize(826, 1652)},
                      FaxCase{"OverSixMiBRecompressedFirst", 7000000, 400, 200, 6, "_compressed_resized.jpg", QSize(826, 1652)}),
    [](const ::testing::TestParamInfo<FaxCase>& info) { return std::string(info.param.name); });

TEST_F(ImageUtilTest, NotAnImageIsPassedOn)
{
    // The file is twice the MMS limit, so its coming back unchanged is due to the undecodable
    // content and not to a small size.
    const QString text = write(QByteArray(3800000, 'x'), QStringLiteral("png"));
    EXPECT_EQ(ImageUtil::prepareImageToMMS(text), text);
    EXPECT_EQ(ImageUtil::prepareImageToFax(text), text);
    EXPECT_EQ(ImageUtil::compressImage(text, 50), text);
    // resizeImage reports failure with an empty optional, while the three calls above hand back
    // the source path.
    EXPECT_FALSE(ImageUtil::resizeImage(text).has_value());
}

// Two sources of one name (from two folders, or the same one twice) each get
// a copy of their own: before, the second replaced the first under the one
// shared name.
TEST_F(ImageUtilTest, EachCopyIsItsOwnAndOwnerOnly)
{
    QTemporaryDir other;
    const QString red = write(jpegFixture(400, 200, 0));
    const QString sameName = other.filePath(QFileInfo(red).fileName());
    // The second source has another shape, so the result sizes show which picture a copy was made
    // from: 200 x 100 or 150 x 150.
    QImage blue(300, 300, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(sameName, "JPG"));

    const QString first = ImageUtil::compressImage(red, 50);
    const QString second = ImageUtil::compressImage(sameName, 50);
    const QString again = ImageUtil::compressImage(red, 50);
    EXPECT_NE(first, second);
    EXPECT_NE(first, again);
    EXPECT_EQ(QFileInfo(first).fileName(), QFileInfo(second).fileName()) << "the name the service sees is kept";
    EXPECT_EQ(sizeOf(first), QSize(200, 100));
    EXPECT_EQ(sizeOf(second), QSize(150, 150));
    for (const QString& copy : {first, second, again}) {
        SCOPED_TRACE(copy.toStdString());
        // Qt reports the owner bits and those of the current user separately, so both are listed.
        // Exact equality also rules out group and other access.
        EXPECT_EQ(QFileInfo(copy).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        const QFileInfo folder(QFileInfo(copy).absolutePath());
        EXPECT_EQ(folder.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                                      | QFile::WriteUser | QFile::ExeUser);
        // A copy lies alone in its folder, which is what lets removal delete the whole folder
        // without touching another copy. Hidden files are counted too, so a leftover would show.
        EXPECT_EQ(QDir(folder.absoluteFilePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Removing a copy takes its folder; anything not made here is refused.
    EXPECT_TRUE(ImageUtil::removePrepared(first));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_FALSE(ImageUtil::removePrepared(red));
    // Lying under the prepared folder is not enough: a path directly in it is refused, and the
    // folder itself stays.
    EXPECT_FALSE(ImageUtil::removePrepared(ImageUtil::preparedFolder() + QStringLiteral("/x.jpg")));
    EXPECT_TRUE(QFileInfo::exists(red));
    EXPECT_TRUE(QFileInfo::exists(ImageUtil::preparedFolder()));
}

// A link planted where the prepared copies are written, pointing at a
// folder of someone else's: it is replaced by a folder of the client's own,
// and nothing is written through it (nor its target's modes changed).
TEST_F(ImageUtilTest, LinkPlantedWhereCopiesAreWrittenIsReplacedNotWrittenThrough)
{
    const QString source = write(jpegFixture(400, 200, 0));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // Read and enter rights for group and others differ from the owner-only modes given to
    // prepared folders, so a mode change through the link would be noticed.
    ASSERT_TRUE(QFile::setPermissions(elsewhere.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                            | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                            | QFile::ExeOther));
    // The modes are read back instead of reusing the value set, since Qt adds the current user's
    // bits when reporting.
    const QFile::Permissions modes = QFileInfo(elsewhere.path()).permissions();
    const QString prepared = ImageUtil::preparedFolder();
    // A link can be created only where nothing exists, so the real folder has to go first.
    ASSERT_TRUE(QDir(prepared).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), prepared));

    const QString copy = ImageUtil::compressImage(source, 50);
    EXPECT_FALSE(QFileInfo(prepared).isSymLink());
    EXPECT_TRUE(QFileInfo(prepared).isDir());
    EXPECT_TRUE(ImageUtil::isPrepared(copy));
    EXPECT_EQ(sizeOf(copy), QSize(200, 100));
    // <prepared>/<this process>/<the copy's folder>/<the copy>
    const QString process = QFileInfo(QFileInfo(copy).absolutePath()).absolutePath();
    // canonicalPath() drops the last part, so this compares the parent of the process folder with
    // the prepared folder. Both sides are resolved, so a link higher up in the path makes no
    // difference.
    EXPECT_EQ(QFileInfo(process).canonicalPath(), QFileInfo(prepared).canonicalFilePath());
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "written through the link";
    EXPECT_EQ(QFileInfo(elsewhere.path()).permissions(), modes);
}

// A missing file throws, unlike an existing one that cannot be decoded, which is passed back.
TEST_F(ImageUtilTest, MissingSourceIsAnError)
{
    EXPECT_THROW(ImageUtil::prepareImageToMMS(dir.filePath(QStringLiteral("missing.jpg"))), std::runtime_error);
    EXPECT_THROW(ImageUtil::prepareImageToFax(dir.filePath(QStringLiteral("missing.jpg"))), std::runtime_error);
}

// The suffix goes before the extension, which becomes jpg whatever it was, and a name without an
// extension gets one.
TEST(ImageUtilNameTest, TemporaryNameDropsOnlyTheLastExtension)
{
    OwnDataFolder data;
    EXPECT_EQ(QFileInfo(ImageUtil::temporaryPath(QStringLiteral("/a/b/photo.final.png"), QStringLiteral("_resized")))
                  .fileName(),
              QStringLiteral("photo.final_resized.jpg"));
    EXPECT_EQ(QFileInfo(ImageUtil::temporaryPath(QStringLiteral("/a/b/scan"), QStringLiteral("_compressed"))).fileName(),
              QStringLiteral("scan_compressed.jpg"));
}

} // namespace
