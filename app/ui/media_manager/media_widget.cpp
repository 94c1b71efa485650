/*
 * Draws one attachment tile and carries out what a click on it does. The bloc's streams write the
 * state (model, loading flag, waiting size), and tile() derives the look from that state and the
 * MIME type, so painting, sizing and tapping agree without a stored mode. A published model may
 * start a picture decode whose result arrives later and is dropped if the model has changed. Taps
 * fetch the file, push the viewer, or go through openOrShare(), which falls back to the share
 * sheet. Whatever changes the model or the loading flag has to call refreshSize() as well as
 * update().
 */
#include "ui/media_manager/media_widget.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/notices/app_toast.h"
#include "ui/common/desktop_launcher.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/media_manager/media_file_type.h"
#include "ui/media_manager/media_glyphs.h"
#include "ui/media_manager/media_share_sheet.h"
#include "ui/media_manager/photo_view_widget.h"
#include "ui/media_manager/picture_decoder.h"
#include "utils/document_util.h"
#include "utils/quorvix_open_file.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace {

// One function shared by all tiles, built on first use. While it is empty, actionTap() asks with
// the real dialog.
MediaWidget::Confirm& confirmSeam()
{
    static MediaWidget::Confirm confirm;
    return confirm;
}

MediaWidget::Share& shareSeam()
{
    static MediaWidget::Share share;
    return share;
}

}  // namespace

// The order matters: refreshSize() dereferences the spinner, so the spinner is made before the
// first call and before the listeners that call it.
MediaWidget::MediaWidget(const Media& media, int width, int height, QWidget* parent)
    : QWidget(parent), StateWithBloC<MediaBloC>("MediaWidget"), media_(media), baseSize_(width, height)
{
    setCursor(Qt::PointingHandCursor);
    spinner_ = new CircularProgress(24, 2.5, [this] { return QuorvixColorsX::colors(this).primary; }, this);
    spinner_->hide();
    refreshSize();

    mediaSub_ = bloc->stream().listen([this](const MediaModel& model) { published(model); });
    // Loading switches a tile without a model between download and empty and shows or hides the
    // spinner, hence both the size refresh and the repaint.
    loadingSub_ = bloc->isLoadingStream().listen([this](bool loading) {
        loading_ = loading;
        refreshSize();
        update();
    });
    // Captures nothing of the tile: the toast needs only the text.
    failureSub_ = bloc->failureStream().listen([](const QString& text) { AppToast::showToast(text); });
    waitSub_ = bloc->waitsForUserStream().listen([this](const qint64& bytes) {
        waitingBytes_ = bytes;
        update();
    });

    // Asked for only after the subscriptions exist, so that an answer published during the call
    // itself is not missed.
    if (downloadsAtStart(media_.type)) bloc->getData(media_);
    else bloc->loadCachedIfAvailable(media_);
}

MediaWidget::~MediaWidget() = default;

void MediaWidget::setConfirm(Confirm confirm)
{
    confirmSeam() = std::move(confirm);
}

void MediaWidget::setShare(Share share)
{
    shareSeam() = std::move(share);
}

// The tests run from top to bottom and the first match wins. Audio and video must open the type,
// while the other words may stand anywhere in it: "application/x-audio" matches nothing and is not
// a media, "application/octet-stream" reaches the last test and is audio.
MediaWidget::Kind MediaWidget::kindOf(const QString& type)
{
    if (type.isEmpty()) return Kind::notMedia;
    const QString base = MediaFileType::baseType(type);
    if (base.contains(QLatin1String("image"))) return Kind::image;
    if (base.contains(QLatin1String("vcard"))) return Kind::contact;
    if (base.startsWith(QLatin1String("audio"))) return Kind::audio;
    if (base.startsWith(QLatin1String("video"))) return Kind::video;
    if (base.contains(QLatin1String("pdf"))) return Kind::pdf;
    if (base.contains(QLatin1String("octet-stream"))) return Kind::audio;
    return Kind::notMedia;
}

// Tests the raw type, unlike kindOf(), so the two can differ: "Image/PNG" is an image tile but is
// not fetched here. Such a tile only looks for a cached copy and otherwise waits for a tap.
bool MediaWidget::downloadsAtStart(const QString& type)
{
    if (type.isEmpty()) return false;
    for (const char* needle : {"image", "text/vcard", "text/x-vcard", "application/pdf"})
        if (type.contains(QLatin1String(needle), Qt::CaseSensitive)) return true;
    return false;
}

// Looks for the extension anywhere in the path and in lower case only. An image whose file fails
// this test gets the not-media tile once its model arrives.
bool MediaWidget::showsPicture(const QString& path)
{
    return path.contains(QLatin1String(".jpeg")) || path.contains(QLatin1String(".jpg"))
        || path.contains(QLatin1String(".png"));
}

QImage MediaWidget::decodePicture(const QString& path, int width)
{
    if (width <= 0) return {};
    return PictureDecoder::read(path, width).image;
}

QString MediaWidget::sizeInPixels(QSize size)
{
    return QStringLiteral("%1 \u00d7 %2 px").arg(size.width()).arg(size.height());
}

// Computed afresh on each call from the kind, model_ and loading_. Clips are an action tile with
// or without a file; the other media kinds need the model and otherwise break to the shared last
// line. For example, "image/png" is empty while loading, download when idle, and picture once a
// ".png" file is published.
MediaWidget::Tile MediaWidget::tile() const
{
    switch (kind()) {
    case Kind::notMedia:
        return Tile::notMedia;
    case Kind::audio:
    case Kind::video:
        return Tile::action;
    case Kind::image:
        if (model_) return showsPicture(model_->url) ? Tile::picture : Tile::notMedia;
        break;
    case Kind::contact:
        if (model_) return Tile::contact;
        break;
    case Kind::pdf:
        if (model_) return Tile::pdf;
        break;
    }
    return loading_ ? Tile::empty : Tile::download;
}

void MediaWidget::published(const MediaModel& model)
{
    // Everything known about the previous picture is cleared first, so that its image or refusal
    // is not shown for the new model.
    model_ = model;
    picture_ = QImage();
    tooLarge_ = false;
    stored_ = QSize();
    decoding_ = false;
    if (kind() == Kind::image && showsPicture(model.url)) {
        // Decoded away from the UI thread at the size the tile shows it; a
        // picture decoded before (a tile scrolled back into view) is shown
        // at once.
        const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
        // Device pixels, rounded up so that the image is not smaller than the area it fills: a 201
        // wide tile at ratio 1.25 needs 251.25, so 252.
        const int side = static_cast<int>(std::ceil(pictureSide() * ratio));
        const auto show = [this](const PictureDecoder::Picture& picture) {
            picture_ = picture.image;
            tooLarge_ = picture.tooLarge;
            stored_ = picture.stored;
        };
        if (const std::optional<PictureDecoder::Picture> kept =
                PictureDecoder::cached(model.url, side, PictureDecoder::Fit::side)) {
            show(*kept);
        } else {
            // Set before the call, so that the callback's reset comes after it even if the answer
            // arrives at once.
            decoding_ = true;
            const QString url = model.url;
            PictureDecoder::decode(url, side, this, [this, url, show](const PictureDecoder::Picture& picture) {
                // Another model may have been published meanwhile. The late result is dropped
                // without touching decoding_, which now belongs to the newer picture.
                if (!model_ || model_->url != url) return;
                show(picture);
                decoding_ = false;
                update();
            }, PictureDecoder::Fit::side);
        }
    }
    // Comes after model_ is set, because tile() reads it: a 200 x 60 tile becomes 200 x 200 when
    // its picture arrives.
    refreshSize();
    update();
}

void MediaWidget::refreshSize()
{
    const QSize size = tile() == Tile::picture ? QSize(pictureSide(), pictureSide()) : baseSize_;
    // The minimum is compared too, since a widget can have the right size by chance without being
    // fixed to it. An unchanged tile skips the layout work.
    if (this->size() != size || minimumSize() != size) {
        setFixedSize(size);
        updateGeometry();
    }
    const bool overlay = loading_ && kind() != Kind::notMedia;
    // Centred in the base box, not in the widget: for 200 x 60 the spinner's corner is at (88,
    // 18).
    spinner_->setGeometry(QRect(QPoint((baseSize_.width() - 24) / 2, (baseSize_.height() - 24) / 2), QSize(24, 24)));
    spinner_->setVisible(overlay);
}

// Has to give the same size as refreshSize(), or a layout would plan for a size the tile does not
// take.
QSize MediaWidget::sizeHint() const
{
    return tile() == Tile::picture ? QSize(pictureSide(), pictureSide()) : baseSize_;
}

// Acts on the tile as it is now. An empty tile ignores the click because its download is already
// running.
void MediaWidget::tap()
{
    switch (tile()) {
    case Tile::notMedia:
    case Tile::empty:
    case Tile::contact:
        return;
    case Tile::download:
        bloc->getData(media_, {}, true);
        return;
    case Tile::picture:
        if (model_) NavigationUtils::push(this, new PhotoViewWidget(*model_));
        return;
    case Tile::pdf:
        if (model_) openOrShare(model_->url);
        return;
    case Tile::action:
        actionTap();
        return;
    }
}

// A clip with a file is opened at once; otherwise the user is asked, and the file is opened when
// the download delivers it.
void MediaWidget::actionTap()
{
    if (model_) {
        openOrShare(model_->url);
        return;
    }
    // A second click during the download neither asks again nor starts another one.
    if (loading_) return;
    // The answer and the finished download can both come after the tile is gone, for instance when
    // its row was removed, so each callback checks this pointer before using it.
    QPointer<MediaWidget> self(this);
    auto answer = [self](bool download) {
        if (!download || !self) return;
        self->bloc->getData(
            self->media_,
            [self](std::optional<MediaModel> model) {
                // Without a model there is no file to open, and nothing more happens here.
                if (model && self) self->openOrShare(model->url);
            },
            true);
    };
    if (confirmSeam()) confirmSeam()(this, answer);
    else MediaDownloadConfirmation::ask(this, answer);
}

void MediaWidget::openOrShare(const QString& path)
{
    // A file of a type the client does not open is only ever saved.
    if (!path.endsWith(QLatin1String(MediaFileType::kOpaqueExtension))) {
        // Only the result "done" ends here. An empty result or another type leads to the share
        // sheet, with a note made from that result.
        const std::optional<OpenResult> opened = QuorvixOpenFile::open(path);
        if (opened && opened->type == OpenResult::Type::done) return;
        share(path, DesktopLauncher::fileNotOpenedNote(opened, path));
        return;
    }
    share(path);
}

void MediaWidget::share(const QString& path, const QString& note)
{
    // The replacement gets the path but not the note.
    if (shareSeam()) {
        shareSeam()(this, path);
        return;
    }
    // Only the part after the last dot: "a.tar.gz" gives "gz". The suggested name is built from
    // the media's id, not from the name on disk.
    const QString extension = QFileInfo(path).suffix();
    MediaShareSheet::show(this, path, DocumentUtil::safeFileName(media_.id, extension), note);
}

void MediaWidget::mousePressEvent(QMouseEvent* event)
{
    // The press is the tile's: it does not reach a list around it (where a
    // press held would select the message, a click beside it close a layer).
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MediaWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Kept from the widgets around, like the press.
        event->accept();
        // The tile took the press, so it also gets a release made elsewhere. Dragging off the tile
        // before letting go therefore cancels the tap.
        if (rect().contains(event->position().toPoint())) tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MediaWidget::changeEvent(QEvent* event)
{
    // The words of a refused picture follow the language.
    if (event->type() == QEvent::LanguageChange) update();
    QWidget::changeEvent(event);
}

// Works in two passes, one adding up the heights and one drawing. Both must use the same column,
// flags, gap and skipping of empty lines, or the block is no longer centred.
void MediaWidget::paintTooLarge(QPainter& p, const QRectF& area) const
{
    const auto& c = QuorvixColorsX::colors(this);
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    QFont title = font();
    title.setPixelSize(14);
    title.setBold(true);
    QFont detail = font();
    detail.setPixelSize(12);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const QRectF column = area.adjusted(14, 0, -14, 0);
    // Without a known size the text stays empty, and both passes leave out the line and its gap.
    const QString size = stored_.isValid() ? sizeInPixels(stored_) : QString();
    // Holds its font by reference, so the lines must not outlive the two fonts above.
    const struct Line {
        const QFont& font;
        QColor colour;
        QString text;
    } lines[] = {{title, c.textPrimary, s.pictureTooLarge()},
                 {detail, c.textSecondary, size},
                 {detail, c.textSecondary, s.pictureOpenOrSave()}};
    constexpr qreal kGlyph = 36;
    constexpr qreal kGap = 6;
    // The glyph and the lines, centred together.
    qreal height = kGlyph;
    for (const Line& line : lines)
        if (!line.text.isEmpty())
            height += kGap + QFontMetricsF(line.font).boundingRect(column, flags, line.text).height();
    qreal y = area.center().y() - height / 2;
    MediaGlyphs::brokenImage().paint(p, QRectF(area.center().x() - kGlyph / 2, y, kGlyph, kGlyph), c.textTertiary);
    y += kGlyph;
    for (const Line& line : lines) {
        if (line.text.isEmpty()) continue;
        y += kGap;
        p.setFont(line.font);
        p.setPen(line.colour);
        QRectF drawn;
        p.drawText(QRectF(column.left(), y, column.width(), area.bottom() - y), flags, line.text, &drawn);
        // Moves on by the height really drawn, so a wrapped line pushes the next one down.
        y += drawn.height();
    }
}

void MediaWidget::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The base box, which is smaller than the widget when a picture is shown.
    const QRectF box(QPointF(0, 0), QSizeF(baseSize_));
    const auto drawBox = [&](const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.primaryTint);
        p.drawRoundedRect(r, kRadius, kRadius);
    };
    const auto centred = [](const QRectF& r, int side) {
        return QRectF(r.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side));
    };
    const Tile shown = tile();
    switch (shown) {
    case Tile::notMedia:
        drawBox(box);
        MediaGlyphs::brokenImage().paint(p, centred(box, kIcon), c.errorTint);
        // Returns before the loading layer at the end, just as refreshSize() keeps the spinner off
        // this tile.
        return;
    case Tile::empty:
        break;
    case Tile::download:
        drawBox(box);
        // The initial -1 and a size of 0 both lead to the plain glyph.
        if (waitingBytes_ > 0) {
            // A large file the user fetches: its size beside the glyph.
            const QString size = DocumentUtil::readableSize(waitingBytes_);
            const QFontMetricsF metrics(font());
            const qreal gap = 6;
            // Glyph, gap and text are centred as one: with a text 50 wide the total is 86, so in a
            // 200 wide box the glyph starts at 57 and the text at 93.
            const qreal width = kIcon + gap + metrics.horizontalAdvance(size);
            const QPointF origin(box.center().x() - width / 2, box.center().y() - kIcon / 2.0);
            MediaGlyphs::download().paint(p, QRectF(origin, QSizeF(kIcon, kIcon)), c.primary);
            p.setPen(c.primary);
            p.drawText(QRectF(origin.x() + kIcon + gap, box.top(), width, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       size);
        } else {
            MediaGlyphs::download().paint(p, centred(box, kIcon), c.primary);
        }
        break;
    case Tile::picture: {
        const QRectF side(0, 0, pictureSide(), pictureSide());
        QPainterPath clip;
        clip.addRoundedRect(side, 2, 2);
        p.setClipPath(clip);
        // The order decides: a decoded image first, then a decode under way, then a refusal, and
        // last the broken glyph.
        if (!picture_.isNull()) {
            // Scaled down to fit, centred.
            const QSizeF fitted = QSizeF(picture_.size()).scaled(side.size(), Qt::KeepAspectRatio);
            // The image is in device pixels and is fitted to the logical square: 300 x 150 pixels
            // on a 200 square become 200 x 100, starting 50 down.
            p.drawImage(QRectF(side.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), picture_);
        } else if (decoding_) {
            p.fillRect(side, c.fieldBackground);
        } else if (tooLarge_) {
            p.fillRect(side, c.fieldBackground);
            paintTooLarge(p, side);
        } else {
            // The placeholder of a picture that cannot be decoded.
            p.fillRect(side, c.fieldBackground);
            MediaGlyphs::brokenImage().paint(p, centred(side, 56), c.textTertiary);
        }
        p.setClipping(false);
        break;
    }
    case Tile::contact:
        drawBox(box);
        MediaGlyphs::personAdd().paint(p, centred(box, kIcon), c.primary);
        break;
    case Tile::pdf:
        drawBox(box);
        MediaGlyphs::pdfFile().paint(p, centred(box, kIcon), c.primary);
        break;
    case Tile::action:
        drawBox(box);
        (kind() == Kind::video ? MediaGlyphs::movie() : MediaGlyphs::audioTrack()).paint(p, centred(box, kIcon), c.primary);
        if (!model_) {
            // Six units in from the lower right corner: (178, 38) in a 200 x 60 box. It marks a
            // clip that has no file yet.
            const QRectF badge(box.right() - 6 - kBadgeIcon, box.bottom() - 6 - kBadgeIcon, kBadgeIcon, kBadgeIcon);
            MediaGlyphs::download().paint(p, badge, c.primary);
        }
        break;
    }
    // For the empty tile this is the only box drawn; on the others it lies over what was painted,
    // under the spinner.
    if (loading_) drawBox(box);
}
