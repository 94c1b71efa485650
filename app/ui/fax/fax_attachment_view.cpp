/*
 * Shows one attached file, as a picture tile or a text row, and handles clicks on it. The
 * constructor picks the form from the file's name, and the size, the bin's place and the painting
 * follow that choice. removeRect() is shared by painting and clicking, so the bin is hit where it
 * is drawn.
 */
#include "ui/fax/fax_attachment_view.h"

#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/fax/fax_attachment.h"
#include "ui/fax/fax_glyphs.h"
#include "ui/common/desktop_launcher.h"

#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kBarHeight = 30;
constexpr int kBinSize = 22;

}  // namespace

FaxAttachmentView::FaxAttachmentView(const QString& path, const QString& caption, std::function<void()> onRemove,
                                     QWidget* parent)
    : QWidget(parent), path_(path), caption_(caption), tile_(FaxAttachment::isImageName(path)),
      onRemove_(std::move(onRemove))
{
    setObjectName(QStringLiteral("FaxAttachmentView"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(caption);
    if (tile_) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // Scaled while decoding, to cover twice the tile's side: 4000 x 3000 becomes 426 x 320.
        // The box is square, so the picture still covers it when the auto transform turns it by 90
        // degrees. Where the size is not known beforehand, the picture is read at full size.
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(kTileSize * 2, kTileSize * 2, Qt::KeepAspectRatioByExpanding));
        picture_ = reader.read();
        setFixedSize(kTileSize, kTileSize);
    } else {
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

QSize FaxAttachmentView::sizeHint() const
{
    return tile_ ? QSize(kTileSize, kTileSize) : QSize(300, kRowHeight);
}

QRect FaxAttachmentView::removeRect() const
{
    // On a 160 x 160 tile this is 22 x 22 at (134, 134), centred in the height of the caption bar.
    if (tile_) return QRect(width() - kBinSize - 4, height() - kBarHeight + (kBarHeight - kBinSize) / 2, kBinSize, kBinSize);
    // In a row 300 wide and 40 high the bin is at (269, 9).
    return QRect(width() - kBinSize - 9, (height() - kBinSize) / 2, kBinSize, kBinSize);
}

void FaxAttachmentView::remove()
{
    if (onRemove_) onRemove_();
}

void FaxAttachmentView::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt also sends the release to the widget that was pressed when the pointer has since left it,
    // so letting go outside cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The bin takes clicks 4 pixels beyond its glyph on each side. The return keeps such a click
    // from opening the file as well.
    if (removeRect().adjusted(-4, -4, 4, 4).contains(event->position().toPoint())) {
        remove();
        return;
    }
    DesktopLauncher::openFile(this, path_);
}

void FaxAttachmentView::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    // Set before anything is drawn, so the picture, the bar and the backgrounds all get the
    // rounded corners.
    p.setClipPath(clip);
    QFont font = DesktopUI::font(12);
    font.setItalic(true);
    p.setFont(font);
    if (tile_) {
        p.fillRect(rect(), c.fieldBackground);
        // A picture that could not be read leaves the plain background, with caption and bin still
        // drawn.
        if (!picture_.isNull()) {
            // Fills the tile and centres what sticks out: 426 x 320 becomes 213 x 160, drawn from
            // x = -26.5, and the clip cuts both sides.
            const QSizeF scaled = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
            const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            p.drawImage(target, picture_);
        }
        const QRectF bar(0, height() - kBarHeight, width(), kBarHeight);
        p.fillRect(bar, QColor(0, 0, 0, 150));
        p.setPen(Qt::white);
        // The text box and the elide width agree: 160 - 8 - 30 and 160 - 22 - 16 are both 122.
        p.drawText(bar.adjusted(8, 0, -(kBinSize + 8), 0), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(caption_, Qt::ElideRight, width() - kBinSize - 16));
        FaxGlyphs::bin().paint(p, removeRect(), Qt::white);
        return;
    }
    p.fillRect(rect(), c.fieldBackground);
    p.setPen(c.textPrimary);
    // At a width of 300 the text runs from 40 to 254, and the bin's background starts at 265.
    const QRectF text(QRectF(rect()).adjusted(40, 0, -(kBinSize + 24), 0));
    FaxGlyphs::document().paint(p, QRectF(12, (height() - 18) / 2.0, 18, 18), c.textSecondary);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(caption_, Qt::ElideRight, static_cast<int>(text.width())));
    const QRectF bin = QRectF(removeRect()).adjusted(-4, -4, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(c.primary);
    p.drawRoundedRect(bin, 6, 6);
    FaxGlyphs::bin().paint(p, removeRect(), Qt::white);
}
