/*
 * Runs attachments from the test service through a real on-disk cache and checks what the tiles,
 * the picture viewer and the share sheet make of them. SetUp registers the cache and the two blocs
 * in the injector before a widget is built, and replaces the desktop launcher with one that
 * records file names. Tests then take Media values from a conversation or from a send, give them
 * to a tile or a bloc, and wait for the result, because downloads and decoding finish later. The
 * launcher and the path memory are static state shared by the whole process, so TearDown resets
 * both.
 */
#include "integration/messages/messages_fixture.h"

#include "res/strings/custom_localizations_delegate.h"
#include "support/fakes/call_start_fakes.h"
#include "support/own_data_folder.h"
#include "support/png_test_file.h"
#include "support/registry_scope.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/media_manager/media_bloc.h"
#include "ui/media_manager/media_manager_impl.h"
#include "ui/media_manager/media_share_sheet.h"
#include "ui/media_manager/media_widget.h"
#include "ui/media_manager/photo_view_widget.h"
#include "utils/document_util.h"
#include "utils/media_path_memory.h"
#include "utils/quorvix_open_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <map>

#include <gtest/gtest.h>

namespace {

using Tile = MediaWidget::Tile;

// The attachments of the fixture's messages, shown as tiles against the
// local test service (which serves them as a file host would), with the
// cache in a data folder of this test.
class MessageMediaTest : public MessagesServiceFixture {
protected:
    void SetUp() override
    {
        MessagesServiceFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the rest would run on a half-built fixture.
        if (HasFatalFailure()) return;
        MediaPathMemory::clear();
        signInIsolated();
        Injector& i = registry.injector();
        i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
        // One cache is shared by the whole test, while the factories below make a new bloc for
        // each request.
        i.registerSingleton<MediaManager>([this](Injector&) { return cache(); });
        i.registerFactory<MediaBloC>([](Injector& in) { return std::make_shared<MediaBloC>(in.getDependency<MediaManager>()); });
        i.registerFactory<PhotoViewBloc>([](Injector&) { return std::make_shared<PhotoViewBloc>(); });
        // Returning true reports the file as opened. The lambda holds `this`, so it must not
        // outlive the fixture.
        QuorvixOpenFile::setLauncher([this](const QUrl& url) {
            opened << QFileInfo(url.toLocalFile()).fileName();
            return true;
        });
        nav.resize(900, 700);
        nav.show();
    }
    void TearDown() override
    {
        // Dropped before the fixture is destroyed, since the recording launcher writes to its
        // `opened` list.
        QuorvixOpenFile::setLauncher({});
        MediaPathMemory::clear();
        MessagesServiceFixture::TearDown();
    }

    // Makes a new manager on each call, so a test can have one with its own rules beside the
    // registered one. The callbacks read `tls` through `this` when they are called, so the manager
    // must not be used after the fixture is gone.
    std::shared_ptr<MediaManagerImpl> cache(MediaManagerImpl::Rules rules = {})
    {
        return std::make_shared<MediaManagerImpl>(
            [] { return std::optional<QString>(QStringLiteral("texter\n") + QString::fromLatin1(kDemoDomain)); },
            [this] { return tls; }, rules);
    }

    // The attachments of a conversation's newest messages.
    QList<Media> mediasOf(const char* conversation)
    {
        const Result<QList<Message>> page = await<QList<Message>>([&](auto done) {
            repo->getMessagesFromConversation(QString::fromUtf8(conversation), {}, done);
        });
        // ASSERT needs a function returning void, so a failed load is recorded here and the list
        // comes back empty.
        EXPECT_TRUE(page.isSuccess());
        QList<Media> out;
        if (page.isSuccess())
            for (const Message& m : page.value())
                if (m.medias) out += *m.medias;
        return out;
    }

    // Requests the service's file host received for `name`, and whether
    // any carried a credential.
    std::pair<int, bool> served(const QString& name)
    {
        // The tests treat the count as a running total for the name, so they compare it with a
        // reading taken earlier. A key absent from the answer reads as 0 or false.
        const QJsonObject seen =
            controlCall("POST", ApiRoute("/_test/media/requests"), {{QStringLiteral("name"), name}}).toObject();
        return {seen[QStringLiteral("count")].toInt(), seen[QStringLiteral("credentials")].toBool()};
    }

    QString origin() const
    {
        // Only the host and port are taken over; the scheme is fixed to https. QUrl gives -1 for a
        // port that is not written out, so `serviceUrl` has to name one.
        const QUrl base(serviceUrl);
        return QStringLiteral("https://%1:%2").arg(base.host()).arg(base.port());
    }

    // Members are destroyed in reverse order: the navigator and the widgets under it go while the
    // registry and the data folder still exist.
    OwnDataFolder data;
    RegistryScope registry;
    AppNavigator nav;
    QStringList opened;
};

Media findType(const QList<Media>& medias, const char* type)
{
    for (const Media& m : medias)
        if (m.type == QLatin1String(type)) return m;
    // Records the failure and goes on with an empty Media, as ASSERT cannot be used in a function
    // that returns a value.
    ADD_FAILURE() << "no attachment of type " << type;
    return {};
}

TEST_F(MessageMediaTest, PicturesDocumentsClipsAndCardsDownloadOnceShowAndOpen)
{
    QList<Media> medias = mediasOf("cv-sms-0001") + mediasOf("cv-wa-0002");
    const Media picture = findType(medias, "image/jpeg");
    const Media pdf = findType(medias, "application/pdf");
    const Media clip = findType(medias, "audio/mpeg");
    const Media card = findType(medias, "text/vcard");
    ASSERT_TRUE(picture.url.startsWith(origin())) << picture.url.toStdString();
    const QStringList names{QStringLiteral("md-0001.jpeg"), QStringLiteral("md-0002.pdf"), QStringLiteral("md-0003.mp3"),
                            QStringLiteral("md-0004.vcf")};
    // Readings from before the first tile exists; the checks below are on the difference, such as
    // 4 - 3 = 1.
    std::map<QString, int> before;
    for (const QString& name : names) before[name] = served(name).first;

    auto* pictureTile = new MediaWidget(picture, 200, 60, &nav);
    auto* pdfTile = new MediaWidget(pdf, 200, 60, &nav);
    auto* clipTile = new MediaWidget(clip, 200, 60, &nav);
    auto* cardTile = new MediaWidget(card, 200, 60, &nav);
    // Pictures, documents and cards come at once; the clip waits to be asked.
    ASSERT_TRUE(waitUntil([&] {
        return pictureTile->tile() == Tile::picture && pdfTile->tile() == Tile::pdf && cardTile->tile() == Tile::contact;
    }, 20000));
    // Pictures are decoded away from the UI thread: the tile shows it once done.
    EXPECT_TRUE(waitUntil([&] { return pictureTile->pictureDecoded(); }, 20000));
    EXPECT_EQ(pictureTile->size(), QSize(200, 200));
    EXPECT_EQ(clipTile->tile(), Tile::action);
    // No file is held for the clip yet, which shows that nothing was fetched unasked.
    EXPECT_FALSE(clipTile->model().has_value());

    pdfTile->tap();
    // Checked without waiting: the document is already cached, so the tap opens it within the
    // call.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".pdf")));

    clipTile->tap();
    auto* question = nav.findChild<MediaDownloadConfirmation*>();
    ASSERT_NE(question, nullptr);
    // The tap only asked. Once confirmed, the clip downloads and then opens without a second tap,
    // taking `opened` from one entry to two.
    question->pressDownload();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }, 20000));
    EXPECT_TRUE(opened[1].endsWith(QStringLiteral(".mp3")));

    pictureTile->tap();
    auto* viewer = nav.findChild<PhotoViewWidget*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !viewer->view()->image().isNull(); }, 20000));
    EXPECT_EQ(viewer->view()->image().width(), 480);

    for (const QString& name : names) {
        const auto [count, credentials] = served(name);
        // Exactly one request per file, although the picture was shown in both the tile and the
        // viewer, and the document was shown and then opened.
        EXPECT_EQ(count - before[name], 1) << name.toStdString();
        EXPECT_FALSE(credentials) << name.toStdString();
    }

    // Later, in a process of its own: every tile from the cache, no request.
    MediaPathMemory::clear();
    auto* again = new MediaWidget(picture, 200, 60, &nav);
    auto* clipAgain = new MediaWidget(clip, 200, 60, &nav);
    // The clip now has its model without a tap or a question, because its file is already in the
    // cache.
    ASSERT_TRUE(waitUntil([&] { return again->tile() == Tile::picture && clipAgain->model().has_value(); }));
    for (const QString& name : names) EXPECT_EQ(served(name).first - before[name], 1) << name.toStdString();
}

// Pictures sent in a conversation come back from the service's file host
// through the real cache: a 5600 x 5600 PNG of 16 bits a sample (250 MB
// decoded whole) shows in its tile and in the viewer at the screen's size;
// one of 12000 x 12000, past the bound, says in words that it is too large,
// in its tile and in the viewer, which still opens it with the desktop's
// application and shares it.
TEST_F(MessageMediaTest, LargePicturesShowAndThoseTooLargeSaySoAndStillOpen)
{
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const QString big = pictures.filePath(QStringLiteral("big.png"));
    // Three 16-bit samples take 6 bytes a pixel, or 8 once a fourth channel is added in memory:
    // 5600 x 5600 x 8 = 250,880,000 bytes.
    ASSERT_TRUE(PngTestFile::disc(big, {{5600, 5600}, PngTestFile::Samples::rgb, 16}));
    const QString huge = pictures.filePath(QStringLiteral("huge.png"));
    // One bit a pixel keeps this image small here: 12000 / 8 = 1500 bytes a line, 18 MB in all. It
    // is a complete PNG, since it really is uploaded.
    QImage blank(12000, 12000, QImage::Format_Mono);
    blank.fill(1);
    ASSERT_TRUE(blank.save(huge, "PNG"));
    blank = QImage();

    const QStringList files{big, huge};
    // The local copy comes first because its id is passed to the real send below.
    const Result<Message> local = repo->sendMessageSmsLocal(QStringLiteral("sms"), files, QStringLiteral("Plans"));
    ASSERT_TRUE(local.isSuccess());
    const Result<std::optional<QString>> sent = await<std::optional<QString>>([&](auto done) {
        repo->sendMessageSms(QStringLiteral("sms"), QStringLiteral("cv-sms-0001"),
                             QStringLiteral("d1000000-0000-4000-8000-000000000001"), files,
                             local.value().id.value_or(QString()), QStringLiteral("Plans"), done);
    });
    ASSERT_TRUE(sent.isSuccess()) << sent.getError().describe().toStdString();
    const Result<QList<Message>> page = await<QList<Message>>([&](auto done) {
        repo->getMessagesFromConversation(QStringLiteral("cv-sms-0001"), {}, done);
    });
    ASSERT_TRUE(page.isSuccess());
    // Index 0 is the message just sent, as the page starts with the newest. Its attachments are
    // expected in the order of `files`: big, then huge.
    ASSERT_TRUE(page.value()[0].medias);
    const QList<Media> medias = *page.value()[0].medias;
    ASSERT_EQ(medias.size(), 2);
    ASSERT_TRUE(medias[0].url.startsWith(origin())) << medias[0].url.toStdString();

    auto* shown = new MediaWidget(medias[0], 200, 60, &nav);
    auto* refused = new MediaWidget(medias[1], 200, 60, &nav);
    // The refused picture also gets a picture tile, so the kind alone tells nothing; the outcome
    // can be read only once decoding has ended.
    ASSERT_TRUE(waitUntil([&] {
        return shown->tile() == Tile::picture && !shown->decoding() && refused->tile() == Tile::picture
            && !refused->decoding();
    }, 30000));
    EXPECT_TRUE(shown->pictureDecoded());
    EXPECT_FALSE(shown->pictureTooLarge());
    // The side in device pixels, rounded up: a side of 200 at a ratio of 1.25 gives 250 x 250.
    EXPECT_EQ(shown->pictureSize(), QSize(1, 1) * static_cast<int>(std::ceil(shown->pictureSide() * shown->devicePixelRatioF())));
    EXPECT_TRUE(refused->pictureTooLarge());
    EXPECT_FALSE(refused->pictureDecoded());

    shown->tap();
    auto* viewer = nav.findChild<PhotoViewWidget*>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !viewer->view()->image().isNull(); }, 30000));
    EXPECT_EQ(viewer->view()->image().size(), QSize(viewer->decodeSide(), viewer->decodeSide()));
    EXPECT_FALSE(viewer->tooLarge());
    nav.pop();
    // Waits until the first viewer is really gone, or the next findChild could return it instead
    // of the new one.
    ASSERT_TRUE(waitUntil([&] { return nav.findChild<PhotoViewWidget*>() == nullptr; }));

    refused->tap();
    viewer = nav.findChild<PhotoViewWidget*>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return viewer->tooLarge(); }));
    QStringList words;
    // Leaves out labels that are hidden inside the viewer, so only words a user would see are
    // compared.
    for (const TXText* text : viewer->findChildren<TXText*>())
        if (text->isVisibleTo(viewer)) words << text->text();
    EXPECT_TRUE(words.contains(CustomLocalizationsDelegate::stringsBase->pictureTooLarge()))
        << words.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("12000 \u00d7 12000 px"))) << words.join(QLatin1Char('|')).toStdString();
    viewer->pressOpen();
    // The count is one because tapping the first picture brought up the viewer and launched
    // nothing.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(refused->model()->url));
    EXPECT_EQ(opened[0], QFileInfo(refused->model()->url).fileName());
    viewer->pressShare();
    auto* sheet = nav.findChild<MediaShareSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->path(), refused->model()->url);
}

// Where no program opens a file, the sheet names the file that is there:
// its title and the folder in its words are a file on disk, the one "Show in
// folder" shows. For a document received through the real cache (its cached
// copy carries a name of its own, not the upload id) and for a picture the
// user sent that is too large to show (the user's original, not a file named
// after the upload).
TEST_F(MessageMediaTest, AFileNothingOpenedIsNamedAsItIsOnDisk)
{
    // Returning false means no program took the file, which is what brings up the share sheet in
    // this test.
    QuorvixOpenFile::setLauncher([](const QUrl&) { return false; });
    // The sheet's name, in the folder its words give, is the file it offers.
    auto namesTheFileOnDisk = [this](const QString& uploadName) {
        auto* sheet = nav.findChild<MediaShareSheet*>();
        ASSERT_NE(sheet, nullptr);
        // The note must be exactly two lines, the second being the folder, written with the
        // platform's separators.
        const QStringList lines = sheet->note().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << sheet->note().toStdString();
        const QString folder = QDir::fromNativeSeparators(lines[1]);
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + sheet->title()).isFile())
            << folder.toStdString() << " / " << sheet->title().toStdString();
        // canonicalFilePath is empty for a missing file, so two missing files would compare equal;
        // the isFile check above rules that out.
        EXPECT_EQ(QFileInfo(folder + QLatin1Char('/') + sheet->title()).canonicalFilePath(),
                  QFileInfo(sheet->path()).canonicalFilePath());
        EXPECT_NE(sheet->title(), uploadName);
        QString shown;
        MediaShareSheet::setFolderOpener([&shown](const QString& opened) {
            shown = opened;
            return true;
        });
        sheet->pressShowInFolder();
        // The opener refers to the local `shown`, so it is removed before the lambda returns.
        MediaShareSheet::setFolderOpener({});
        EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
        // The sheet closes after showing the folder. Waiting for that lets the second use of this
        // lambda find its own sheet.
        ASSERT_TRUE(waitUntil([&] { return nav.findChild<MediaShareSheet*>() == nullptr; }));
    };

    const Media pdf = findType(mediasOf("cv-sms-0001") + mediasOf("cv-wa-0002"), "application/pdf");
    auto* document = new MediaWidget(pdf, 200, 60, &nav);
    ASSERT_TRUE(waitUntil([&] { return document->tile() == Tile::pdf; }, 20000));
    document->tap();
    namesTheFileOnDisk(DocumentUtil::safeFileName(pdf.id, QStringLiteral("pdf")));

    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const QString huge = pictures.filePath(QStringLiteral("holiday.png"));
    // Only a header is written, declaring 12000 x 12000: the size alone is enough for the picture
    // to be refused.
    ASSERT_TRUE(PngTestFile::headerOnly(huge, {{12000, 12000}, PngTestFile::Samples::grey, 1}));
    const Result<Message> local = repo->sendMessageSmsLocal(QStringLiteral("sms"), {huge}, QStringLiteral("Look"));
    ASSERT_TRUE(local.isSuccess());
    ASSERT_TRUE(local.value().medias);
    ASSERT_EQ(local.value().medias->size(), 1);
    const Media sent = local.value().medias->first();
    // This message is never sent to the service, so the tile works from the user's own file.
    ASSERT_TRUE(sent.isLocal);
    auto* tile = new MediaWidget(sent, 200, 60, &nav);
    ASSERT_TRUE(waitUntil([&] { return tile->tile() == Tile::picture && !tile->decoding(); }, 20000));
    ASSERT_TRUE(tile->pictureTooLarge());
    tile->tap();
    auto* viewer = nav.findChild<PhotoViewWidget*>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return viewer->tooLarge(); }));
    viewer->pressOpen();
    namesTheFileOnDisk(DocumentUtil::safeFileName(sent.id, QStringLiteral("png")));
}

TEST_F(MessageMediaTest, AnAddressServedTooSlowlyTimesOutWithAClearMessage)
{
    MediaManagerImpl::Rules rules;
    // One second, far below the 20 seconds waited further down, so the answer comes from the
    // cache's limit and not from the test giving up.
    rules.stallTimeoutMs = 1000;
    auto slowCache = cache(rules);
    MediaBloC bloc(slowCache);
    QStringList told;
    Subscription sub = bloc.failureStream().listen([&](const QString& text) { told << text; });
    const Media slow{QStringLiteral("md-slow"), QStringLiteral("application/pdf"),
                     origin() + QStringLiteral("/_media/slow/md-0002.pdf"), false};
    // The outer optional tells whether the callback ran, the inner one what it gave. A timeout has
    // to end as an answer holding nothing.
    std::optional<std::optional<MediaModel>> answer;
    bloc.getData(slow, [&](std::optional<MediaModel> m) { answer = m; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 20000));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_FALSE(bloc.isLoading());
    // Comparing the whole list also proves that the failure was told only once.
    EXPECT_EQ(told, QStringList{CustomLocalizationsDelegate::stringsBase->mediaTimedOut()});
    EXPECT_TRUE(told[0].contains(QStringLiteral("took too long")));
    bloc.dispose();
}

}  // namespace
