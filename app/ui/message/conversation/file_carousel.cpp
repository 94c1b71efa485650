/*
 * Shows the picked files as a row of fixed-size tiles and reports a click on a tile's badge
 * through the callback handed in. FileCarousel holds the list and makes every tile anew in
 * setFiles; each tile has its own copy of the file and callback, obtains its own picture and tells
 * removing from opening by where the click lands. A removal changes nothing here by itself: the
 * tile stays until setFiles is called with another list.
 */
#include "ui/message/conversation/file_carousel.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/media_manager/media_glyphs.h"
#include "ui/common/desktop_launcher.h"
#include "ui/media_manager/picture_decoder.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

FileCarouselTile::FileCarouselTile(const FileSelectedModel& file,
                                   std::function<void(const FileSelectedModel&)> onRemove, QWidget* parent)
    : QWidget(parent), file_(file), onRemove_(std::move(onRemove)), isImage_(FileCarousel::isImageFile(file))
{
    setFixedSize(sizeHint());
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    if (isImage_) {
        // Decoded away from the UI thread to cover the tile (its middle); a
        // strip made again (a file added or removed) shows it at once.
        const qreal dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
        // Rounded up so that the picture has no fewer device pixels than the tile: at a ratio of
        // 1.25, 70 px need 87.5 and 88 are asked for.
        const int side = static_cast<int>(std::ceil(kTile * dpr));
        if (const std::optional<PictureDecoder::Picture> kept =
                PictureDecoder::cached(file_.path, side, PictureDecoder::Fit::cover)) {
            picture_ = kept->image;
        } else {
            // Set before the call, so that the callback's false is the last value written whenever
            // it runs.
            decoding_ = true;
            PictureDecoder::decode(file_.path, side, this, [this](const PictureDecoder::Picture& picture) {
                // A null image ends the decoding as well; isBroken() is then true and the repaint
                // shows the broken-image icon.
                picture_ = picture.image;
                decoding_ = false;
                update();
            }, PictureDecoder::Fit::cover);
        }
    }
}

QSize FileCarouselTile::sizeHint() const
{
    // 74 px each way: the tile's 70 and the 4 by which the badge stands out above and to the
    // right.
    return {kTile + kBadgeOverlap, kTile + kBadgeOverlap};
}

QRect FileCarouselTile::tileRect() const
{
    return {0, kBadgeOverlap, kTile, kTile};
}

QRect FileCarouselTile::badgeRect() const
{
    // Starts at x = 70 + 4 - 20 = 54 and y = 0, while the tile starts at y = 4, so the badge ends
    // 4 px beyond the tile's right edge.
    return {kTile + kBadgeOverlap - kBadge, 0, kBadge, kBadge};
}

QString FileCarouselTile::extensionLabel() const
{
    return file_.extension().toUpper();
}

void FileCarouselTile::tap()
{
    if (isImage_) return;
    // Opening checks that the type may be opened; a refusal leaves the tile.
    DesktopLauncher::openFile(this, file_.path);
}

void FileCarouselTile::remove()
{
    if (onRemove_) onRemove_(file_);
}

void FileCarouselTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that took the press also gets the release when the pointer has left it; dragging
    // off the tile thus cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const QPoint at = event->position().toPoint();
    const QPointF centre = QRectF(badgeRect()).center();
    // The badge is tested first because it overlaps the tile. It counts as a circle of radius 10
    // plus 1 px of tolerance around (64, 10): a release at (64, 20) removes the file, one at (56,
    // 18) is about 11.3 away and taps the tile. The strip above the tile, outside the badge, does
    // nothing.
    if (QLineF(centre, at).length() <= kBadge / 2.0 + 1) {
        remove();
    } else if (tileRect().contains(at)) {
        tap();
    }
}

bool FileCarouselTile::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPointF centre = QRectF(badgeRect()).center();
        // The text is set before the base class handles the same event, which then shows the hint
        // over the badge and none elsewhere.
        setToolTip(QLineF(centre, help->pos()).length() <= kBadge / 2.0 + 1
                       ? CustomLocalizationsDelegate::stringsBase->delete_()
                       : QString());
    }
    return QWidget::event(event);
}

void FileCarouselTile::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset centres the 1 px border on whole pixels and keeps it inside the tile.
    const QRectF tile = QRectF(tileRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(tile, kRadius, kRadius);
    p.fillPath(clip, c.fieldBackground);
    if (isImage_ && !picture_.isNull()) {
        // The clip must end with the picture: the badge drawn later reaches outside the tile and
        // would be cut.
        p.save();
        p.setClipPath(clip);
        p.drawImage(QRectF(tileRect()), picture_);
        p.restore();
    } else if (isImage_ && !decoding_) {
        MediaGlyphs::brokenImage().paint(p, QRectF(tile.center() - QPointF(20, 20), QSizeF(40, 40)), c.textSecondary);
    } else {
        // A picture still being decoded also lands here and shows the file icon until the callback
        // repaints it.
        const QRectF icon(tile.center().x() - 16, tile.top() + 10, 32, 32);
        MediaGlyphs::file().paint(p, icon, c.textSecondary);
        QFont font = this->font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(c.textPrimary);
        // The label has 69 - 8 = 61 px; a longer extension is cut with an ellipsis.
        const QRectF label(tile.left() + 4, icon.bottom() + 2, tile.width() - 8, 18);
        p.drawText(label, Qt::AlignCenter, QFontMetrics(font).elidedText(extensionLabel(), Qt::ElideRight,
                                                                         static_cast<int>(label.width())));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.borderStrong, 1));
    p.drawRoundedRect(tile, kRadius, kRadius);

    // The remove badge.
    const QRectF badge = QRectF(badgeRect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // Half of the 1.5 px outline falls outside the ellipse, which the 0.75 inset above makes room
    // for.
    p.setPen(QPen(c.barBackground, 1.5));
    p.setBrush(c.textSecondary);
    p.drawEllipse(badge);
    const qreal half = 13 / 2.0;
    DesktopGlyph::close().paint(p, QRectF(badge.center() - QPointF(half, half), QSizeF(13, 13)), Qt::white);
}

FileCarousel::FileCarousel(const QList<FileSelectedModel>& files,
                           std::function<void(const FileSelectedModel&)> onRemove, QWidget* parent)
    : QWidget(parent), onRemove_(std::move(onRemove))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the row follow the size its layout needs, so that it grows and scrolls as tiles are
    // added.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    row_ = new QWidget;
    row_->setAutoFillBackground(false);
    rowLayout_ = new QHBoxLayout(row_);
    // The badges stand 4 px above and beside their tiles: room is left for them.
    rowLayout_->setContentsMargins(kSpacing, (kHeight - FileCarouselTile::kTile - FileCarouselTile::kBadgeOverlap) / 2,
                                   kSpacing, 0);
    // Each tile widget is 4 px wider than its visible tile, so a spacing of 12 - 4 = 8 leaves 12
    // px between the tiles seen.
    rowLayout_->setSpacing(kSpacing - FileCarouselTile::kBadgeOverlap);
    rowLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the row here; the row's layout has to be in place before
    // this call.
    scroll_->setWidget(row_);
    layout->addWidget(scroll_);
    setFiles(files);
}

bool FileCarousel::isImageFile(const FileSelectedModel& file)
{
    static const QStringList images = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("webp")};
    return images.contains(file.extension().toLower());
}

void FileCarousel::setFiles(const QList<FileSelectedModel>& files)
{
    files_ = files;
    // takeAt hands over the layout item, which is deleted at once. The tile itself waits for the
    // event loop, since this may run from its own remove callback, inside its mouse handler.
    while (QLayoutItem* item = rowLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const FileSelectedModel& file : files_) rowLayout_->addWidget(new FileCarouselTile(file, onRemove_, row_));
}

QList<FileCarouselTile*> FileCarousel::tiles() const
{
    // Read from the layout rather than from the row's children, so that replaced tiles still
    // waiting for deletion are left out.
    QList<FileCarouselTile*> out;
    for (int i = 0; i < rowLayout_->count(); ++i)
        if (auto* tile = qobject_cast<FileCarouselTile*>(rowLayout_->itemAt(i)->widget())) out << tile;
    return out;
}

void FileCarousel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).barBackground);
}
