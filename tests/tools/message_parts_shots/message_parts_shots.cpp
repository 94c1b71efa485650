// Screenshots of the message parts over sample messages and files.
//
//   quorvix_message_parts_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "di/injector.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/fakes/call_start_fakes.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/media_manager/media_bloc.h"
#include "ui/media_manager/media_manager.h"
#include "ui/media_manager/media_share_sheet.h"
#include "ui/media_manager/media_widget.h"
#include "ui/media_manager/photo_view_bloc.h"
#include "ui/media_manager/photo_view_widget.h"
#include "ui/message/conversation/chat_bubble.h"
#include "ui/message/conversation/file_carousel.h"
#include "ui/message/message_channel_icon.h"
#include "utils/media_path_memory.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Answers every attachment from the sample files at once (a file named for
// its id), or never for ids that start with "wait".
class SampleMediaManager : public MediaManager {
public:
    // The map from media id to local path is moved in and not changed afterwards, so what a
    // request gets depends on its id alone.
    explicit SampleMediaManager(QHash<QString, QString> files) : files_(std::move(files)) {}

    // Stands for the lookup that comes before a download. An id in the map answers with its path,
    // another with no value: "pic-1" gives the storefront picture, while "odd-1" gives nullopt. A
    // "wait" id gets an answer here too; it is the download below that stays silent for it.
    void getCachedResource(const QString& id, const QString&, PathAnswer answer) override
    {
        const std::optional<QString> path = files_.contains(id) ? std::optional<QString>(files_.value(id)) : std::nullopt;
        // The zero timer answers on a later pass of the event loop, so the caller is not called
        // back from inside its own call. Both values are captured by copy because this method has
        // returned by then.
        QTimer::singleShot(0, [answer, path] { answer(path); });
    }
    void getAwsS3Resource(const QString& id, const QString&, const QString&, Done done, bool = false,
                          const void* = nullptr) override
    {
        // Returning without calling `done` leaves the request pending for good, which is how a
        // tile can be photographed while it waits. The test comes before the map lookup, so a
        // "wait" id would stay silent even if it had a file.
        if (id.startsWith(QLatin1String("wait"))) return;
        const Result<QString> result = files_.contains(id) ? Result<QString>::success(files_.value(id))
                                                           : Result<QString>::error(QStringLiteral("none"));
        QTimer::singleShot(0, [done, result] { done(result); });
    }

private:
    QHash<QString, QString> files_;
};

// The channel badge beside a bubble.
class ChannelBadge : public QWidget {
public:
    // The kind is worked out once from the channel name and reused at each paint. The fixed 18
    // pixel side leaves 2 pixels around the 14 pixel icon drawn at (2, 2).
    explicit ChannelBadge(const QString& channel) : kind_(MessageChannelIcon::kindFor(channel)) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        MessageChannelIcon::paint(p, QRectF(2, 2, 14, 14), kind_, this);
    }

private:
    MessageChannelIcon::Kind kind_;
};

// The conversation view's background under the bubbles.
class ChatArea : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QuorvixColorsX::colors(this).chatBackground);
    }
};

// The label is returned without a parent, so the caller has to hand it to a widget that takes it
// in.
QWidget* textContent(const QString& text)
{
    auto* label = new QLabel(text);
    // Without this QLabel guesses the format, and a message that looks like markup would be drawn
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    // The palette is copied, changed and set back, since changing the copy alone does not reach
    // the label. The colour is read once here, so the label does not follow a later theme change
    // by itself.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QuorvixColorsX::colors().textPrimary);
    label->setPalette(palette);
    return label;
}

// Returns the path of a gradient with one translucent circle. The `format` argument decides the
// encoding, not the suffix of `name`: "receipt.jpeg" is written with "PNG" and so holds PNG data,
// which a reader going by the suffix would take for something else.
QString writePicture(const QDir& dir, const QString& name, QSize size, QColor a, QColor b, const char* format)
{
    // A QImage made from a size starts with undefined pixels; the gradient fill below covers the
    // full rectangle before anything is drawn over it.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255, 120));
    p.setPen(Qt::NoPen);
    // The sizes are integer divisions: at 640 by 480 the centre is (213, 240) and the radius 120.
    p.drawEllipse(QPoint(size.width() / 3, size.height() / 2), size.height() / 4, size.height() / 4);
    // Painting ends before the save, so the painter no longer holds the image when it is encoded.
    p.end();
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

// An existing file of that name is truncated. The data is flushed when `f` is destroyed on return,
// so the caller can read the file straight away.
QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("message-parts-shots"));
    // The directory and its files are deleted when this object goes at the end of main. It is
    // declared before the manager and the navigator, so it outlives the widgets that show those
    // files.
    QTemporaryDir files;
    const QDir fileDir(files.path());
    const QString storefront = writePicture(fileDir, QStringLiteral("storefront.jpeg"), QSize(640, 480), QColor(0xF4A261),
                                            QColor(0x2A9D8F), "JPEG");
    const QString receipt = writePicture(fileDir, QStringLiteral("receipt.jpeg"), QSize(360, 640), QColor(0x8E7DBE),
                                         QColor(0x264653), "PNG");
    // A picture past the decoder's pixel bound (1 bit a pixel: small on disk).
    QImage blank(12000, 12000, QImage::Format_Mono);
    // 12000 by 12000 is 144 million pixels: about 18 MB at one bit each, but 576 MB once expanded
    // to 32 bits each.
    blank.fill(1);
    const QString huge = fileDir.filePath(QStringLiteral("site-plan.jpeg"));
    blank.save(huge, "PNG");
    // Frees the bitmap before the user interface starts; from here on the picture exists as a
    // file.
    blank = QImage();
    // "clip-1" and "odd-1" have no entry, so a download of either fails with "none". "wait-1" has
    // none either, but its prefix is tested first and it gets no answer at all.
    QHash<QString, QString> media{
        {QStringLiteral("pic-1"), storefront},
        {QStringLiteral("pic-huge"), huge},
        {QStringLiteral("pic-2"), receipt},
        {QStringLiteral("pdf-1"), writeFile(fileDir, QStringLiteral("quote.pdf"), "%PDF-1.4\n")},
        {QStringLiteral("card-1"), writeFile(fileDir, QStringLiteral("card.vcf"), "BEGIN:VCARD\r\nEND:VCARD\r\n")},
        {QStringLiteral("clip-2"), writeFile(fileDir, QStringLiteral("clip.mp4"), "....ftypisom")},
    };
    auto manager = std::make_shared<SampleMediaManager>(media);
    // The services are registered before the first widget is built, so a lookup made during
    // construction already finds them.
    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
    i.registerSingleton<MediaManager>([manager](Injector&) { return manager; });
    // Each call makes a new MediaBloC, yet all of them share the one manager and therefore the
    // same sample files.
    i.registerFactory<MediaBloC>([manager](Injector&) { return std::make_shared<MediaBloC>(manager); });
    i.registerFactory<PhotoViewBloc>([](Injector&) { return std::make_shared<PhotoViewBloc>(); });

    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
    // Combined with &=, which does not short-circuit: after a failed save the remaining shots are
    // still taken, and the exit code becomes 1.
    bool ok = true;
    AppNavigator navigator;
    navigator.resize(760, 1260);
    navigator.show();

    const QuorvixColors& c = QuorvixColorsX::colors();
    auto* area = new ChatArea;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);
    // `first` goes to the bubble in two places, so one flag drives both. `sent` also picks the
    // fill colour. Text passes no width limit and tiles pass 200, the same width their
    // MediaWidgets are given.
    const auto bubble = [&](bool sent, QWidget* content, bool first, std::optional<int> maxWidth, bool intrinsic,
                            const char* channel) {
        column->addWidget(new BubbleSpecialOne(sent, content, first, sent ? c.primarySoft : c.surfaceAlt, first, maxWidth,
                                               intrinsic, new ChannelBadge(QString::fromLatin1(channel))));
    };
    const auto tiles = [&](const QList<Media>& list) {
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        for (const Media& m : list) v->addWidget(new MediaWidget(m, 200, 60));
        return box;
    };
    // The address is the same for each attachment because the sample manager ignores it and
    // answers by id.
    const auto remote = [](const char* id, const char* type) {
        return Media{QString::fromLatin1(id), QString::fromLatin1(type), QStringLiteral("https://media.example/x"), false};
    };
    bubble(false, textContent(QStringLiteral("Hi! Is the shop open on Saturday?")), true, std::nullopt, true, "sms");
    bubble(false, textContent(QStringLiteral("We need a quote for the new sign")), false, std::nullopt, true, "sms");
    bubble(true, textContent(QStringLiteral("Yes, from 9 to 2. The quote is attached.")), true, std::nullopt, true, "sms");
    bubble(true, tiles({remote("pdf-1", "application/pdf"), remote("pic-1", "image/jpeg")}), false, 200, false, "sms");
    // One bubble with mixed outcomes: "clip-1" has no sample file and fails, while "clip-2" and
    // "card-1" have theirs.
    bubble(false, tiles({remote("clip-1", "audio/mpeg"), remote("clip-2", "video/mp4"), remote("card-1", "text/vcard")}),
           true, 200, false, "whatsapp");
    // The tile for "wait-1" remains unanswered beside "odd-1", whose download fails.
    bubble(false, tiles({remote("wait-1", "image/png"), remote("odd-1", "text/plain")}), false, 200, false, "whatsapp");
    bubble(true, tiles({remote("pic-huge", "image/png")}), true, 200, false, "sms");
    bubble(true,
           textContent(QStringLiteral(
               "Thanks for waiting. Here is the whole plan for the week: on Monday we measure the front, on Tuesday "
               "the sign is cut and painted, on Wednesday it dries, and on Thursday morning our team installs it "
               "between eight and eleven. Please leave the side door open so the ladder can go through. "
               "Call us at (305) 555-0100 if anything changes.")),
           true, std::nullopt, true, "whatsapp");
    // Every bubble at its own height, from the top.
    column->addStretch(1);
    navigator.push(area);
    // Runs the event loop so that the zero timers deliver their files and the page settles; a shot
    // taken at once would miss them.
    spinFor(700);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("bubbles") + suffix));

    // The attachment strip at the composer.
    auto* stripPage = new ChatArea;
    auto* stripColumn = new QVBoxLayout(stripPage);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the carousel here, which pushes the strip to the bottom edge; under
    // the bubbles it comes last and pushes them up.
    stripColumn->addStretch(1);
    // Besides two good files, the list has a picture suffix over bytes that are no picture
    // ("broken.png"), a spreadsheet, and a name without a suffix ("README").
    const QList<FileSelectedModel> picked{
        FileSelectedModel(storefront), FileSelectedModel(media.value(QStringLiteral("pdf-1"))),
        FileSelectedModel(writeFile(fileDir, QStringLiteral("broken.png"), "not a picture")),
        FileSelectedModel(writeFile(fileDir, QStringLiteral("prices.xlsx"), "PK")),
        FileSelectedModel(writeFile(fileDir, QStringLiteral("README"), "text"))};
    stripColumn->addWidget(new FileCarousel(picked, {}));
    navigator.resize(760, 240);
    navigator.push(stripPage);
    spinFor(500);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("strip") + suffix));

    // The download question, the share sheet of a file the client does not
    // open, and the photo viewer.
    navigator.resize(760, 560);
    MediaDownloadConfirmation::ask(stripPage, {});
    spinFor(600);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("download-question") + suffix));
    // Each sheet or viewer is popped before the next one opens, so `stripPage` is on top again
    // when it serves as their context.
    navigator.pop();
    spinFor(400);
    // The name on disk and the name handed to the sheet differ on purpose of the call: "0a1b.bin"
    // is stored, "odd-1.bin" is passed along.
    MediaShareSheet::show(stripPage, writeFile(fileDir, QStringLiteral("0a1b.bin"), "??"), QStringLiteral("odd-1.bin"));
    spinFor(600);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("share-sheet") + suffix));
    navigator.pop();
    spinFor(400);
    navigator.resize(900, 760);
    NavigationUtils::push(stripPage, new PhotoViewWidget(MediaModel{QStringLiteral("pic-1"), false, storefront}));
    spinFor(700);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("photo-viewer") + suffix));
    navigator.pop();
    spinFor(300);
    // A picture too large to show: the viewer says so and offers the file.
    NavigationUtils::push(stripPage, new PhotoViewWidget(MediaModel{QStringLiteral("pic-huge"), false, huge}));
    spinFor(700);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("photo-viewer-too-large") + suffix));
    navigator.pop();
    spinFor(300);
    // This memory is reached through a static call and belongs to no object here, so it is emptied
    // while the temporary files its paths may name still exist.
    MediaPathMemory::clear();
    return ok ? 0 : 1;
}
