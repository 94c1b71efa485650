/*
 * Shows one picture below a dark bar, with zooming, dragging, and buttons to open or share it. The
 * constructor hands the model to the bloc and gets it back through the stream, so showMedia() is
 * where a picture enters. That sorts the address and reaches showFile() directly or after a
 * download. The decode then answers later and selects the picture, the words of a refusal, or the
 * broken glyph. shownPath_ links these steps: it tells which decode still counts and which file
 * the buttons act on.
 */
#include "ui/media_manager/photo_view_widget.h"

#include "di/injector.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/desktop_launcher.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/media_manager/media_glyphs.h"
#include "ui/media_manager/media_manager.h"
#include "ui/media_manager/media_share_sheet.h"
#include "ui/media_manager/media_widget.h"
#include "ui/media_manager/picture_decoder.h"
#include "utils/document_util.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Shared by the layout and paintEvent(), which paints the strip behind the buttons and centres the
// broken glyph below it.
constexpr int kBarHeight = 48;

// A white glyph button of the viewer's dark bar.
class ViewerBarButton : public QAbstractButton {
public:
    ViewerBarButton(DesktopGlyph glyph, const QString& tooltip, QWidget* parent)
        : QAbstractButton(parent), glyph_(std::move(glyph))
    {
        setToolTip(tooltip);
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves; without it the highlight
        // tested by underMouse() could stay stale.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 40));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        // A glyph of 20 in a button of 36 leaves 8 on each side.
        glyph_.paint(p, QRectF(8, 8, 20, 20), Qt::white);
    }

private:
    DesktopGlyph glyph_;
};

}  // namespace

ZoomableImageView::ZoomableImageView(QWidget* parent) : QWidget(parent)
{
    // Moves then arrive only while a button is held, which is all that dragging needs.
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Each new image starts fitted and centred. A null image empties the view.
void ZoomableImageView::setImage(const QImage& image)
{
    image_ = image;
    zoom_ = 1.0;
    offset_ = {};
    update();
}

qreal ZoomableImageView::fitScale() const
{
    // Keeps the divisions below away from a zero size, as before the first layout.
    if (image_.isNull() || width() <= 0 || height() <= 0) return 1.0;
    const qreal dpr = image_.devicePixelRatio() > 0 ? image_.devicePixelRatio() : 1.0;
    const QSizeF size = QSizeF(image_.size()) / dpr;
    // A small picture is not blown up to fit.
    return std::min<qreal>(1.0, std::min(width() / size.width(), height() / size.height()));
}

// The one source of the picture's place, used for painting and for limiting the offset. A 2000 x
// 1000 picture in an 800 x 600 view fits at 0.4, so at zoom 2 it measures 1600 x 800.
QRectF ZoomableImageView::imageRect() const
{
    if (image_.isNull()) return {};
    const qreal scale = fitScale() * zoom_;
    const QSizeF size = QSizeF(image_.size()) * scale;
    const QPointF centre = QRectF(rect()).center() + offset_;
    return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

void ZoomableImageView::clampOffset()
{
    const QRectF shown = imageRect();
    // The picture never leaves a gap on a side where it is larger than the view.
    const qreal spareX = std::max<qreal>(0, (shown.width() - width()) / 2);
    // Half of what sticks out is the furthest the centre may move: 1600 x 800 in 800 x 600 allows
    // 400 sideways and 100 up or down. A side that fits allows 0 and stays centred.
    const qreal spareY = std::max<qreal>(0, (shown.height() - height()) / 2);
    offset_.setX(std::clamp(offset_.x(), -spareX, spareX));
    offset_.setY(std::clamp(offset_.y(), -spareY, spareY));
}

void ZoomableImageView::zoomBy(qreal factor, const QPointF& anchor)
{
    if (image_.isNull() || factor <= 0) return;
    const qreal next = std::clamp(zoom_ * factor, 1.0, kMaxZoom);
    // The change left after the limits. Using the requested factor instead would shift the picture
    // when the zoom is already at its limit.
    const qreal applied = next / zoom_;
    // The point under the anchor stays there.
    const QPointF centre = QRectF(rect()).center();
    // With the anchor 100 right of the centre, no offset and a doubling, the offset becomes 100 -
    // 200 = -100. The point that was 100 from the picture's centre is now 200 from it, so it stays
    // under the pointer.
    offset_ = anchor - centre - (anchor - centre - offset_) * applied;
    zoom_ = next;
    // Needs the new zoom_, from which imageRect() computes the size. Near an edge the limit wins
    // over keeping the anchor in place.
    clampOffset();
    update();
}

void ZoomableImageView::panBy(const QPointF& delta)
{
    offset_ += delta;
    clampOffset();
    update();
}

void ZoomableImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), image_);
}

void ZoomableImageView::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 for one notch of a usual wheel. Two notches enlarge by 1.25 squared, about
    // 1.56, and a notch back multiplies by 0.8, which undoes one.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps != 0) zoomBy(std::pow(1.25, steps), event->position());
    // Accepted even without a vertical step, so that the wheel does not scroll something around
    // the viewer.
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) dragFrom_ = event->position();
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragFrom_) return;
    panBy(event->position() - *dragFrom_);
    // Each move counts from the previous one. When the picture is held at an edge, turning back
    // therefore moves it at once.
    dragFrom_ = event->position();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent*)
{
    dragFrom_.reset();
}

void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Toggles: a zoom of 2.5 gets the factor 0.4 and is back at 1, the fitted size, while a fitted
    // picture is doubled around the pointer.
    zoomBy(zoom_ > 1.0 ? 1.0 / zoom_ : 2.0, event->position());
}

void ZoomableImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The fitted size follows the view, so an offset allowed before may now be too large.
    clampOffset();
}

// Accepts an absolute path or an https address with a host. Plain http, file addresses, relative
// paths and empty text are all refused.
PhotoViewWidget::Source PhotoViewWidget::sourceOf(const QString& url)
{
    if (url.startsWith(QLatin1Char('/'))) return Source::local;
    const QUrl address(url, QUrl::StrictMode);
    if (address.isValid() && address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !address.host().isEmpty())
        return Source::network;
    return Source::refused;
}

PhotoViewWidget::PhotoViewWidget(const MediaModel& media, QWidget* parent)
    : QWidget(parent), StateWithBloC<PhotoViewBloc>("PhotoViewWidget")
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 8, 6);
    close_ = new ViewerBarButton(DesktopGlyph::close(), CustomLocalizationsDelegate::stringsBase->close(), bar);
    QObject::connect(close_, &QAbstractButton::clicked, this, [this] { NavigationUtils::pop(this); });
    barRow->addWidget(close_);
    barRow->addStretch(1);
    share_ = new ViewerBarButton(MediaGlyphs::share(), CustomLocalizationsDelegate::stringsBase->shareAction(), bar);
    QObject::connect(share_, &QAbstractButton::clicked, this, [this] { pressShare(); });
    barRow->addWidget(share_);
    column->addWidget(bar);
    view_ = new ZoomableImageView(this);
    column->addWidget(view_, 1);
    setMinimumSize(360, 320);

    // In the picture's place, shown only for a picture too large.
    refusal_ = new QWidget(this);
    auto* words = new QVBoxLayout(refusal_);
    words->setContentsMargins(24, 24, 24, 24);
    words->setSpacing(8);
    words->addStretch(1);
    TXText::Style titleStyle;
    titleStyle.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    titleStyle.size = 16;
    titleStyle.bold = true;
    titleStyle.maxLines = 3;
    titleStyle.color = QColor(236, 236, 240);
    // Created without text, like the size line and the two buttons below; retranslate() fills them
    // in.
    refusalTitle_ = new TXText(QString(), titleStyle, refusal_);
    words->addWidget(refusalTitle_);
    TXText::Style sizeStyle = titleStyle;
    sizeStyle.size = 13;
    sizeStyle.bold = false;
    sizeStyle.color = QColor(170, 170, 178);
    refusalSize_ = new TXText(QString(), sizeStyle, refusal_);
    words->addWidget(refusalSize_);
    words->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    open_ = new TXButton([this] { pressOpen(); }, QString(), refusal_);
    buttons->addWidget(open_);
    shareFile_ = new TXButton([this] { pressShare(); }, QString(), refusal_);
    buttons->addWidget(shareFile_);
    buttons->addStretch(1);
    words->addLayout(buttons);
    words->addStretch(1);
    refusal_->hide();
    // Shares the space under the bar with the view; showFile() keeps exactly one of the two
    // visible.
    column->addWidget(refusal_, 1);
    retranslate();

    // Comes last because showMedia() uses the view and the refusal, and the decode's answer the
    // labels and buttons, so all of them must exist by then.
    currentSub_ = bloc->currentMediaStream().listen([this](const Media& current) { showMedia(current); });
    bloc->setCurrentMedia(media);
}

PhotoViewWidget::~PhotoViewWidget() = default;

void PhotoViewWidget::showMedia(const Media& media)
{
    // Returns to the plain view first, so that the refusal of an earlier picture does not stay up.
    failed_ = false;
    tooLarge_ = false;
    refusal_->hide();
    view_->show();
    switch (sourceOf(media.url)) {
    case Source::local:
        showFile(media.url);
        return;
    case Source::network: {
        std::shared_ptr<MediaManager> manager;
        if (Injector* injector = Injector::instance()) manager = injector->getDependency<MediaManager>();
        // Without an injector or a manager nothing can be fetched, and the picture counts as
        // failed.
        if (!manager) break;
        const std::weak_ptr<char> alive = alive_;
        // Opened by the user: fetched whatever its size.
        manager->getAwsS3Resource(media.url, QStringLiteral("image/jpeg"), media.url,
                                  [this, alive](const Result<QString>& result) {
            // The download may end after the viewer was closed. This check has to come before any
            // use of a member.
            if (!alive.lock()) return;
            if (result.isSuccess()) showFile(result.value());
            else {
                failed_ = true;
                update();
            }
        }, true);
        return;
    }
    case Source::refused:
        break;
    }
    // Reached by a refused address and by a missing manager; the other paths have returned.
    failed_ = true;
    update();
}

// The screen's longer side in device pixels: 1920 x 1080 at ratio 1.5 gives 2880, unless kMaxSide
// is lower. Without a screen the upper limit is used.
int PhotoViewWidget::decodeSide() const
{
    const QScreen* shown = screen();
    if (!shown) return kMaxSide;
    const QSizeF pixels = QSizeF(shown->size()) * shown->devicePixelRatio();
    return std::clamp(static_cast<int>(std::ceil(std::max(pixels.width(), pixels.height()))), 1, kMaxSide);
}

void PhotoViewWidget::showFile(const QString& path)
{
    // Set before decoding, because the callback compares against it. Open and Share can also use
    // the file before it is decoded, or when it cannot be.
    shownPath_ = path;
    // Decoded away from the UI thread, as large as the screen.
    PictureDecoder::decode(path, decodeSide(), this, [this, path](const PictureDecoder::Picture& picture) {
        // A result for a file that is no longer the one shown is ignored.
        if (shownPath_ != path) return;
        failed_ = picture.image.isNull();
        tooLarge_ = picture.tooLarge;
        stored_ = picture.stored;
        view_->setImage(picture.image);
        // Follows the change of stored_, from which the refusal's size line is written.
        retranslate();
        view_->setVisible(!tooLarge_);
        refusal_->setVisible(tooLarge_);
        update();
    }, PictureDecoder::Fit::side);
}

// Serves both a change of language and a new decode result, so it must work when stored_ is not
// valid: the size line is then empty.
void PhotoViewWidget::retranslate()
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    share_->setToolTip(s.shareAction());
    close_->setToolTip(s.close());
    refusalTitle_->setText(s.pictureTooLarge());
    refusalSize_->setText(stored_.isValid() ? MediaWidget::sizeInPixels(stored_) : QString());
    open_->setText(s.openAction());
    shareFile_->setText(s.shareAction());
}

void PhotoViewWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PhotoViewWidget::pressOpen()
{
    const std::optional<Media> current = bloc->currentMedia();
    // Prefers the file on disk. While a network picture is still being fetched this falls back to
    // its address, which the next check turns away, so the button does nothing yet.
    const QString path = !shownPath_.isEmpty() ? shownPath_ : current ? current->url : QString();
    if (sourceOf(path) != Source::local) return;
    DesktopLauncher::openFile(this, path,
                              DocumentUtil::safeFileName(current ? current->id : QString(), QFileInfo(path).suffix()));
}

// Used by the bar's button and by the one in the refusal, so a picture too large to show can still
// be saved.
void PhotoViewWidget::pressShare()
{
    const std::optional<Media> current = bloc->currentMedia();
    if (!current || current->url.isEmpty()) return;
    // The file shown: a fetched picture's cached copy, else the media's own.
    const QString path = !shownPath_.isEmpty() ? shownPath_ : current->url;
    if (sourceOf(path) != Source::local) return;
    MediaShareSheet::show(this, path, DocumentUtil::safeFileName(current->id, QFileInfo(path).suffix()));
}

void PhotoViewWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(18, 18, 20));
    p.fillRect(QRect(0, 0, width(), kBarHeight), QColor(0, 0, 0, 230));
    // A refused picture may have no image and so count as failed too; its words take the place of
    // the glyph. Otherwise the view has nothing to paint and the glyph shows through it.
    if (failed_ && !tooLarge_) {
        const QRectF body(0, kBarHeight, width(), height() - kBarHeight);
        p.setRenderHint(QPainter::Antialiasing);
        MediaGlyphs::brokenImage().paint(p, QRectF(body.center() - QPointF(40, 40), QSizeF(80, 80)), QColor(160, 160, 168));
    }
}
