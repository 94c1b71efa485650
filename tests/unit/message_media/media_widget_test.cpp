/*
 * Drives attachment tiles, the picture viewer, the share sheet and the zoomable view, and checks
 * what gets fetched, shown and opened. A fixture test makes a tile, answers the request queued in
 * the fake manager (or caches a file beforehand), then waits for the tile's state, since decoding
 * ends later than the fetch. A tap may lead on to a dialog, viewer or sheet, which tests look up
 * as children of the navigator. The launcher, save dialog and folder opener are static hooks, so
 * each replacement has to be undone. The plain TEST cases check classification and zoom arithmetic
 * without the fixture.
 */
#include "media_test_support.h"

#include "res/strings/custom_localizations_delegate.h"
#include "support/fakes/call_start_fakes.h"
#include "support/png_test_file.h"
#include "support/registry_scope.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/media_manager/media_share_sheet.h"
#include "ui/media_manager/media_widget.h"
#include "ui/media_manager/photo_view_widget.h"
#include "ui/media_manager/picture_decoder.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/text/tx_text.h"
#include "utils/media_path_memory.h"
#include "utils/quorvix_open_file.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TileKind = MediaWidget::Kind;
using Tile = MediaWidget::Tile;

// Attachment tiles inside a navigator (their dialogs and sheets open there),
// over a cache that answers as the test says; the desktop's launcher records
// what it is asked to open.
class MediaWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test writes into a missing
        // folder.
        ASSERT_TRUE(dir.isValid());
        // This memory is static and outlives a test. Ids do repeat (md-big is used by two tests),
        // so it is emptied on both sides of each test.
        MediaPathMemory::clear();
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
        i.registerSingleton<MediaManager>([this](Injector&) { return manager; });
        // A factory gives a new object per request, but each one shares the test's single manager.
        // That is how an answer given through the manager reaches the tile.
        i.registerFactory<MediaBloC>([this](Injector&) { return std::make_shared<MediaBloC>(manager); });
        i.registerFactory<PhotoViewBloc>([](Injector&) { return std::make_shared<PhotoViewBloc>(); });
        // Returning true tells the caller the desktop took the file. The address is stored as a
        // local path so that tests can compare it with file names.
        QuorvixOpenFile::setLauncher([this](const QUrl& url) {
            opened.push_back(url.toLocalFile());
            return true;
        });
        nav.resize(900, 700);
        // A child widget becomes visible only once its parent is, so the navigator is shown before
        // tiles are made in it.
        nav.show();
    }
    void TearDown() override
    {
        // The launcher holds a pointer to this fixture, which is about to be destroyed, so it must
        // not stay installed.
        QuorvixOpenFile::setLauncher({});
        MediaPathMemory::clear();
    }

    // The navigator owns the tile as its Qt parent, so tests need not delete it. The size given
    // here is 200 x 60; a picture tile grows to 200 x 200, while others keep 200 x 60.
    MediaWidget* tile(const Media& media)
    {
        auto* widget = new MediaWidget(media, 200, 60, &nav);
        widget->show();
        return widget;
    }
    // A real picture file under a cache-style name.
    QString picture(const QString& name)
    {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QString path = dir.filePath(name);
        // The format is passed explicitly, so the name's suffix has no say: "md1.jpeg" holds PNG
        // data.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        // The QFile closes and flushes when it goes out of scope, so the bytes are on disk by the
        // time the caller has the path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Members are destroyed in reverse order. Declared first, the registry outlives the navigator
    // and the tiles in it, which may still use registered services while they go.
    RegistryScope scope;
    QTemporaryDir dir;
    // Created with the fixture, before SetUp hands it out, so a test can fill its cache before
    // making a tile.
    std::shared_ptr<FakeMediaManager> manager = std::make_shared<FakeMediaManager>();
    AppNavigator nav;
    std::vector<QString> opened;
};

// The last field is false for an attachment still to be fetched; the local GIF further down passes
// a file path and true instead.
Media remoteMedia(const QString& id, const QString& type)
{
    return Media{id, type, QStringLiteral("https://media.example/") + id, false};
}

TEST(MediaWidgetKinds, TileByType)
{
    // The type is normalised before it is matched: " Video/MP4 ; codecs=x" loses its spaces, its
    // parameter and its capitals and is a video. Unknown audio subtypes still count as audio, and
    // so does application/octet-stream, while an empty type is notMedia.
    const std::pair<const char*, TileKind> cases[] = {
        {"image/png", TileKind::image},       {"IMAGE/PNG", TileKind::image},         {"text/vcard", TileKind::contact},
        {"text/x-vcard", TileKind::contact},  {"audio/mpeg", TileKind::audio},        {"audio/x-desktop", TileKind::audio},
        {"video/mp4", TileKind::video},       {"application/pdf", TileKind::pdf},     {"application/octet-stream", TileKind::audio},
        {"text/plain", TileKind::notMedia},   {"", TileKind::notMedia},               {" Video/MP4 ; codecs=x", TileKind::video},
        {"application/zip", TileKind::notMedia},
    };
    for (const auto& [type, kind] : cases) EXPECT_EQ(MediaWidget::kindOf(QString::fromLatin1(type)), kind) << type;
    // At once: pictures, contact cards and PDF documents, by the type as stored.
    EXPECT_TRUE(MediaWidget::downloadsAtStart(QStringLiteral("image/png")));
    EXPECT_TRUE(MediaWidget::downloadsAtStart(QStringLiteral("text/vcard")));
    EXPECT_TRUE(MediaWidget::downloadsAtStart(QStringLiteral("application/pdf")));
    // The same string gets an image tile from kindOf, which ignores case. Here the comparison is
    // exact, so such a tile waits for a tap.
    EXPECT_FALSE(MediaWidget::downloadsAtStart(QStringLiteral("IMAGE/PNG")));
    EXPECT_FALSE(MediaWidget::downloadsAtStart(QStringLiteral("audio/mpeg")));
    EXPECT_FALSE(MediaWidget::downloadsAtStart(QString()));
}

TEST(PhotoViewSource, TheSchemeDecidesNotASubstring)
{
    using Source = PhotoViewWidget::Source;
    const std::pair<const char*, Source> cases[] = {
        {"/home/u/.local/share/q/downloads/media/a/b.jpeg", Source::local},
        {"https://media.example/a.jpeg", Source::network},
        {"HTTPS://media.example/a.jpeg", Source::network},
        {"http://media.example/a.jpeg", Source::refused},
        {"file:///etc/passwd", Source::refused},
        {"qrc:/res/assets/images/logo.svg", Source::refused},
        {"data:image/png;base64,iVBORw0KGgo=", Source::refused},
        {"notes/https-copy.jpeg", Source::refused},
        {"javascript:https://x", Source::refused},
        {"", Source::refused},
    };
    for (const auto& [url, source] : cases) EXPECT_EQ(PhotoViewWidget::sourceOf(QString::fromLatin1(url)), source) << url;
}

TEST_F(MediaWidgetTest, APictureDownloadsAtOnceShowsAndOpensTheViewer)
{
    MediaWidget* widget = tile(remoteMedia(QStringLiteral("md-1"), QStringLiteral("image/png")));
    // Checked without waiting: the request is made while the tile is created. It also has to be
    // there before answerNext can answer it.
    ASSERT_EQ(manager->fetches.size(), 1u);
    EXPECT_TRUE(widget->loading());
    EXPECT_EQ(widget->tile(), Tile::empty);
    manager->answerNext(Result<QString>::success(picture(QStringLiteral("md1.jpeg"))));
    // Two separate steps: the tile turns to picture once the file's path is known, and the pixels
    // arrive later from the decoder.
    ASSERT_TRUE(waitUntil([&] { return widget->tile() == Tile::picture; }));
    ASSERT_TRUE(waitUntil([&] { return widget->pictureDecoded(); }));
    // Created 200 x 60, the tile becomes square once it shows a picture.
    EXPECT_EQ(widget->size(), QSize(200, 200));

    widget->tap();
    auto* viewer = nav.findChild<PhotoViewWidget*>();
    ASSERT_NE(viewer, nullptr);
    // The viewer exists right after the tap but decodes the file itself, so its image comes later.
    ASSERT_TRUE(waitUntil([&] { return !viewer->view()->image().isNull(); }));
    EXPECT_FALSE(viewer->failed());
}

TEST_F(MediaWidgetTest, PicturesAreDecodedAtTheDecodeWidthUpright)
{
    const QImage decoded = MediaWidget::decodePicture(picture(QStringLiteral("big.jpeg")));
    // The default width is 400, and the height follows the shape: 480 * 400 / 640 = 300.
    EXPECT_EQ(decoded.size(), QSize(400, 300));
    // A width of 1000 exceeds the stored 640, and a picture is not enlarged to a width, so it
    // keeps its own size.
    const QImage small = MediaWidget::decodePicture(picture(QStringLiteral("small.png")), 1000);
    EXPECT_EQ(small.size(), QSize(640, 480));
    EXPECT_TRUE(MediaWidget::decodePicture(file(QStringLiteral("bad.jpeg"), "not a picture")).isNull());
}

TEST_F(MediaWidgetTest, AnUndecodablePictureShowsThePlaceholderAndAGifIsNotAPicture)
{
    MediaWidget* bad = tile(remoteMedia(QStringLiteral("md-b"), QStringLiteral("image/jpeg")));
    manager->answerNext(Result<QString>::success(file(QStringLiteral("b.jpeg"), "garbage")));
    // The tile's state follows the attachment's type, so even garbage reaches picture. Only
    // pictureDecoded, once decoding is over, tells that nothing could be read.
    ASSERT_TRUE(waitUntil([&] { return bad->tile() == Tile::picture; }));
    ASSERT_TRUE(waitUntil([&] { return !bad->decoding(); }));
    EXPECT_FALSE(bad->pictureDecoded());

    // The file really holds PNG data that would decode, so the tile is not chosen by content.
    const Media gif{QStringLiteral("loc-g"), QStringLiteral("image/gif"), picture(QStringLiteral("pick.gif")), true};
    MediaWidget* local = tile(gif);
    EXPECT_EQ(local->tile(), Tile::notMedia);
    EXPECT_EQ(local->size(), QSize(200, 60));
}

// A tile dropped while scrolling and made again shows its picture at once:
// the picture is decoded once, away from the UI thread, and kept.
TEST_F(MediaWidgetTest, APictureScrolledBackIsNotDecodedAgain)
{
    const QString path = picture(QStringLiteral("kept.jpeg"));
    const Media media = remoteMedia(QStringLiteral("md-k"), QStringLiteral("image/jpeg"));
    MediaWidget* first = tile(media);
    manager->answerNext(Result<QString>::success(path));
    ASSERT_TRUE(waitUntil([&] { return first->pictureDecoded(); }));
    // Taken once the first decoding is complete, so any increase later belongs to the second tile.
    const int decoded = PictureDecoder::decodeCount();
    delete first;

    MediaWidget* again = tile(media);
    manager->answerNext(Result<QString>::success(path));
    ASSERT_TRUE(waitUntil([&] { return again->tile() == Tile::picture; }));
    // Deliberately not waited for: the picture must be there the moment the tile turns to picture.
    // A wait here would also pass after a second decoding.
    EXPECT_TRUE(again->pictureDecoded()) << "the picture had to be decoded again";
    EXPECT_FALSE(again->decoding());
    EXPECT_EQ(PictureDecoder::decodeCount(), decoded);
}

// Only JPEG and PNG, told by their content, are pictures; one whose header
// announces more than the pixel bound is refused before any decoding.
TEST_F(MediaWidgetTest, OnlyJpegAndPngWithinThePixelBoundAreDecoded)
{
    const auto saved = [&](const QString& name, const QImage& image, const char* format) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    };
    QImage flat(64, 48, QImage::Format_RGB32);
    // At 64 x 48 this picture is narrower than the decode width, so it must come back unscaled.
    flat.fill(Qt::darkCyan);
    // 1-bit pictures: large in pixels, small in bytes.
    QImage square(5600, 5600, QImage::Format_Mono);
    square.fill(1);
    QImage huge(10000, 6000, QImage::Format_Mono);
    huge.fill(0);
    struct Case {
        const char* what;
        QString path;
        QSize expected;  // empty: refused
        bool decodes;
    };
    // The two large PNGs stand on either side of the bound: 5600 x 5600 is about 31 million pixels
    // and is decoded, 10000 x 6000 is 60 million and is not.
    const std::vector<Case> cases = {
        {"a JPEG", saved("a.jpeg", flat, "JPEG"), QSize(64, 48), true},
        {"a PNG named .jpeg", saved("b.jpeg", flat, "PNG"), QSize(64, 48), true},
        {"a 5600 x 5600 PNG, scaled while decoded", saved("c.png", square, "PNG"), QSize(400, 400), true},
        {"a BMP named .jpg", saved("d.jpg", flat, "BMP"), QSize(), false},
        {"a 60-megapixel PNG", saved("e.png", huge, "PNG"), QSize(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter runs on through the whole process, so only the difference over one read
        // means anything.
        const int before = PictureDecoder::decodeCount();
        const QImage image = PictureDecoder::read(c.path, MediaWidget::kDecodeWidth).image;
        EXPECT_EQ(image.isNull(), c.expected.isEmpty());
        // A null image has size 0 x 0 while QSize() is -1 x -1, so comparing the sizes of a
        // refused picture would fail.
        if (!c.expected.isEmpty()) EXPECT_EQ(image.size(), c.expected);
        EXPECT_EQ(PictureDecoder::decodeCount() - before, c.decodes ? 1 : 0);
    }
}

// A file larger than a tile fetches by itself waits for a tap; the tile says
// its size, and only the tap fetches it.
TEST_F(MediaWidgetTest, ALargeFileWaitsForATapAndShowsItsSize)
{
    MediaWidget* widget = tile(remoteMedia(QStringLiteral("md-big"), QStringLiteral("application/pdf")));
    ASSERT_EQ(manager->fetches.size(), 1u);
    EXPECT_FALSE(manager->fetches[0].askedByUser);
    // The manager declines the automatic request and reports the size, 12 << 20 = 12582912 bytes,
    // which the tile keeps for display.
    manager->answerNext(Result<QString>::error(
        AppError::of(MediaFetchError(MediaFetchError::Kind::waitsForUser, QStringLiteral("large"), 12 << 20))));
    ASSERT_TRUE(waitUntil([&] { return !widget->loading(); }));
    EXPECT_EQ(widget->tile(), Tile::download);
    EXPECT_EQ(widget->waitingBytes(), 12 << 20);
    EXPECT_EQ(AppToast::current(), nullptr) << "nothing failed";
    widget->tap();
    // Answering took the first request off the list, so this single entry is the new one made by
    // the tap, now marked as the user's wish.
    ASSERT_EQ(manager->fetches.size(), 1u);
    EXPECT_TRUE(manager->fetches[0].askedByUser);
}

TEST_F(MediaWidgetTest, CapitalsDoNotDownloadAtOnceButATapDoes)
{
    MediaWidget* widget = tile(remoteMedia(QStringLiteral("md-c"), QStringLiteral("IMAGE/PNG")));
    // There is no event to wait for when nothing should happen, so pending work gets time to run
    // before the list is checked.
    settle();
    EXPECT_TRUE(manager->fetches.empty());
    EXPECT_EQ(widget->tile(), Tile::download);
    widget->tap();
    ASSERT_EQ(manager->fetches.size(), 1u);
}

TEST_F(MediaWidgetTest, NotAMediaStartsNothing)
{
    // Both an absent type and a known but unsupported one are tried. The checks after the loop
    // cover the two tiles together.
    for (const QString& type : {QString(), QStringLiteral("text/plain")}) {
        MediaWidget* widget = tile(remoteMedia(QStringLiteral("md-n"), type));
        settle();
        EXPECT_EQ(widget->tile(), Tile::notMedia);
        widget->tap();
        settle();
    }
    EXPECT_TRUE(manager->fetches.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(MediaWidgetTest, ContactCardsDownloadAtOnceAndATapDoesNothing)
{
    MediaWidget* widget = tile(remoteMedia(QStringLiteral("md-v"), QStringLiteral("text/vcard")));
    ASSERT_EQ(manager->fetches.size(), 1u);
    manager->answerNext(Result<QString>::success(file(QStringLiteral("v.vcf"), "BEGIN:VCARD\r\nEND:VCARD\r\n")));
    ASSERT_TRUE(waitUntil([&] { return widget->tile() == Tile::contact; }));
    widget->tap();
    settle();
    EXPECT_TRUE(opened.empty());
}

TEST_F(MediaWidgetTest, AClipAsksFirstCancelDoesNothingDownloadFetchesAndOpens)
{
    MediaWidget* widget = tile(remoteMedia(QStringLiteral("md-a"), QStringLiteral("audio/mpeg")));
    // A clip has no cached file here, so its tile offers the action without a model and without
    // having asked for anything.
    settle();
    EXPECT_EQ(widget->tile(), Tile::action);
    EXPECT_FALSE(widget->model().has_value());
    EXPECT_TRUE(manager->fetches.empty());

    widget->tap();
    auto* question = nav.findChild<MediaDownloadConfirmation*>();
    ASSERT_NE(question, nullptr);
    question->pressCancel();
    // The cancelled dialog must be gone before the next tap: findChild returns the first match and
    // could otherwise hand back the old one.
    settle();
    EXPECT_TRUE(manager->fetches.empty());
    EXPECT_TRUE(opened.empty());

    widget->tap();
    question = nav.findChild<MediaDownloadConfirmation*>();
    ASSERT_NE(question, nullptr);
    question->pressDownload();
    ASSERT_TRUE(waitUntil([&] { return manager->fetches.size() == 1; }));
    const QString clip = file(QStringLiteral("clip.mp3"), "ID3\x03 voice");
    manager->answerNext(Result<QString>::success(clip));
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    // The launcher is given the canonical path, which differs from the plain one when the
    // temporary folder is reached through a symbolic link.
    EXPECT_EQ(opened.front(), QFileInfo(clip).canonicalFilePath());
    // Now it opens at once.
    widget->tap();
    // The tile now has its file, so this tap asks no question and reaches the launcher before it
    // returns.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(MediaWidgetTest, AnOpaqueFileIsNeverOpenedOnlyOfferedForSaving)
{
    const QString opaque = file(QStringLiteral("0123.bin"), "[Desktop Entry]\nExec=sh -c 'evil'\n");
    // Cached before the tile is made, so the tile finds the file at its start and gets a model
    // without any download.
    manager->cached.insert(QStringLiteral("md-x"), opaque);
    MediaWidget* widget = tile(remoteMedia(QStringLiteral("md-x"), QStringLiteral("audio/x-desktop")));
    ASSERT_TRUE(waitUntil([&] { return widget->model().has_value(); }));
    widget->tap();
    settle();
    EXPECT_TRUE(opened.empty());
    auto* sheet = nav.findChild<MediaShareSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->path(), opaque);

    // "Save a copy as…" writes the user's copy where asked.
    const QString target = dir.filePath(QStringLiteral("saved/copy.bin"));
    // The "saved" folder does not exist yet, and the copy needs it.
    QDir().mkpath(QFileInfo(target).path());
    // Stands in for the modal file dialog, which would block the test. It is removed again
    // straight after the press.
    MediaShareSheet::setSaveDialog([target](QWidget*, const QString&) { return target; });
    sheet->pressSaveCopy();
    MediaShareSheet::setSaveDialog({});
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().startsWith("[Desktop Entry]"));
    EXPECT_FALSE(QFileInfo(target).isExecutable());
}

TEST_F(MediaWidgetTest, AFileTheDesktopCannotOpenGoesToTheShareSheet)
{
    // Replaces the fixture's launcher with one that refuses every file; TearDown clears this one
    // too.
    QuorvixOpenFile::setLauncher([](const QUrl&) { return false; });
    const QString clip = file(QStringLiteral("m.mp4"), "....ftypisom");
    manager->cached.insert(QStringLiteral("md-m"), clip);
    MediaWidget* widget = tile(remoteMedia(QStringLiteral("md-m"), QStringLiteral("video/mp4")));
    ASSERT_TRUE(waitUntil([&] { return widget->model().has_value(); }));
    widget->tap();
    auto* sheet = nav.findChild<MediaShareSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Named as the file is in that folder, not after the attachment's id.
    EXPECT_EQ(sheet->title(), QStringLiteral("m.mp4"));
    EXPECT_TRUE(sheet->note().endsWith(QDir::toNativeSeparators(dir.path())));
    QString shown;
    MediaShareSheet::setFolderOpener([&](const QString& folder) {
        shown = folder;
        return true;
    });
    sheet->pressShowInFolder();
    // The opener refers to the local variable "shown", so it must be removed before the test
    // returns.
    MediaShareSheet::setFolderOpener({});
    EXPECT_EQ(shown, dir.path());
}

TEST_F(MediaWidgetTest, AStoppedDownloadOffersItAgain)
{
    MediaWidget* widget = tile(remoteMedia(QStringLiteral("md-p"), QStringLiteral("application/pdf")));
    // A time-out ends the loading and puts the tile back to download, so the user can tap to try
    // again.
    manager->answerNext(mediaFailure(MediaFetchError::Kind::timedOut));
    ASSERT_TRUE(waitUntil([&] { return !widget->loading(); }));
    EXPECT_EQ(widget->tile(), Tile::download);
}

// A picture within the bound shows in its tile and in the viewer at the
// screen's size, however much it would take decoded whole (a 16-bit PNG of
// 5600 x 5600); one past the bound says so in words in both, and the viewer
// still opens it with the desktop's application or shares it.
TEST_F(MediaWidgetTest, LargePicturesShowAndThoseTooLargeSaySoAndCanStillBeOpened)
{
    const QString big = dir.filePath(QStringLiteral("big.jpeg"));
    ASSERT_TRUE(PngTestFile::disc(big, {{5600, 5600}, PngTestFile::Samples::rgb, 16}));
    const QString huge = dir.filePath(QStringLiteral("huge.jpeg"));
    // A header is enough: 144 million pixels are refused on the announced size, before any pixel
    // data is needed.
    ASSERT_TRUE(PngTestFile::headerOnly(huge, {{12000, 12000}, PngTestFile::Samples::grey, 1}));

    MediaWidget* shown = tile(remoteMedia(QStringLiteral("md-big"), QStringLiteral("image/png")));
    manager->answerNext(Result<QString>::success(big));
    // The longer limit allows for decoding some 31 million 16-bit pixels.
    ASSERT_TRUE(waitUntil([&] { return shown->tile() == Tile::picture && !shown->decoding(); }, 20000));
    EXPECT_TRUE(shown->pictureDecoded());
    EXPECT_FALSE(shown->pictureTooLarge());
    // Decoded at the size the tile shows it, in device pixels.
    EXPECT_EQ(shown->pictureSize(), QSize(1, 1) * static_cast<int>(std::ceil(shown->pictureSide() * shown->devicePixelRatioF())));
    shown->tap();
    auto* viewer = nav.findChild<PhotoViewWidget*>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !viewer->view()->image().isNull(); }, 20000));
    // The viewer decodes the file afresh at its own, screen-based size instead of enlarging the
    // tile's picture. The source is square, so both sides are equal.
    EXPECT_EQ(viewer->view()->image().size(), QSize(viewer->decodeSide(), viewer->decodeSide()));
    EXPECT_FALSE(viewer->failed());
    nav.pop();
    // Without this wait, the lookup after the next tap could find the old viewer, which is not
    // tooLarge.
    ASSERT_TRUE(waitUntil([&] { return nav.findChild<PhotoViewWidget*>() == nullptr; }));

    MediaWidget* refused = tile(remoteMedia(QStringLiteral("md-huge"), QStringLiteral("image/png")));
    manager->answerNext(Result<QString>::success(huge));
    ASSERT_TRUE(waitUntil([&] { return refused->tile() == Tile::picture && !refused->decoding(); }));
    EXPECT_TRUE(refused->pictureTooLarge());
    EXPECT_FALSE(refused->pictureDecoded());
    // Its tile says so: it is not the placeholder of a file that cannot be
    // read.
    const QString unreadable = dir.filePath(QStringLiteral("unreadable.png"));
    QFile text(unreadable);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closed by hand because the QFile lives until the end of the test; unflushed bytes would not
    // yet be in the file when the tile reads it.
    text.close();
    MediaWidget* broken = tile(remoteMedia(QStringLiteral("md-broken"), QStringLiteral("image/png")));
    manager->answerNext(Result<QString>::success(unreadable));
    ASSERT_TRUE(waitUntil([&] { return broken->tile() == Tile::picture && !broken->decoding(); }));
    ASSERT_FALSE(broken->pictureTooLarge());
    // Grabs of different sizes would differ anyway, so equal sizes are required before the
    // comparison below proves that the contents differ.
    ASSERT_EQ(broken->size(), refused->size());
    EXPECT_NE(refused->grab().toImage(), broken->grab().toImage());
    refused->tap();
    viewer = nav.findChild<PhotoViewWidget*>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return viewer->tooLarge(); }));
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    QStringList words;
    for (const TXText* text : viewer->findChildren<TXText*>())
        if (text->isVisibleTo(viewer)) words << text->text();
    EXPECT_TRUE(words.contains(s.pictureTooLarge())) << words.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("12000 \u00d7 12000 px"))) << words.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(viewer->view()->isVisibleTo(viewer));

    viewer->pressOpen();
    // Exactly one entry: tapping the pictures opened the viewer and never the launcher.
    EXPECT_EQ(opened, std::vector<QString>{QFileInfo(huge).canonicalFilePath()});
    viewer->pressShare();
    auto* sheet = nav.findChild<MediaShareSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The sheet keeps the path as it was given, unlike the launcher, which received the canonical
    // one.
    EXPECT_EQ(sheet->path(), huge);
}

TEST(ZoomableImage, ZoomsAroundThePointerAndKeepsThePictureInView)
{
    ZoomableImageView view;
    view.resize(400, 300);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::gray);
    view.setImage(image);
    // Zoom 1 means fitted to the view: 800 x 600 is halved to fill 400 x 300.
    EXPECT_EQ(view.imageRect(), QRectF(0, 0, 400, 300));
    // Doubling around (100, 75) moves the corner to 100 - 2 * 100 = -100 and 75 - 2 * 75 = -75.
    view.zoomBy(2, QPointF(100, 75));
    EXPECT_DOUBLE_EQ(view.zoom(), 2.0);
    // The point under the pointer stays there.
    EXPECT_EQ(view.imageRect().topLeft(), QPointF(-100, -75));
    view.zoomBy(100, QPointF(200, 150));
    EXPECT_DOUBLE_EQ(view.zoom(), ZoomableImageView::kMaxZoom);
    // Zooming out stops at 1, so the picture never becomes smaller than its fitted size.
    view.zoomBy(0.001, QPointF(200, 150));
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    view.zoomBy(2, QPointF(200, 150));
    // After doubling around the middle, the corner lies at (-200, -150). This pan would take it to
    // (4800, 4850), but it stops at (0, 0), where the picture's edge meets the view's.
    view.panBy(QPointF(5000, 5000));
    EXPECT_EQ(view.imageRect().topLeft(), QPointF(0, 0));
}

}  // namespace
