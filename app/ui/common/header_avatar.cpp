/*
 * Paints a round avatar that picks its content at each repaint from the two strings set() last
 * stored. No image is kept here: paintEvent() asks the shared AvatarPhotos for it each time, so a
 * repaint is enough to show a photo that has settled since.
 */
#include "ui/common/header_avatar.h"

#include "di/injector.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/kit_font.h"
#include "ui/message/avatar_photos.h"

#include <QPainter>
#include <QPainterPath>

HeaderAvatar::HeaderAvatar(QWidget* parent) : QWidget(parent)
{
    setFixedSize(36, 36);
    if (const std::shared_ptr<AvatarPhotos> photos = Injector::currentOptional<AvatarPhotos>()) {
        photoSettled_ = photos->settled([this](const QString& address) {
            // Photos settling for other addresses are ignored, and so is everything while no photo
            // is set.
            if (!photo_.isEmpty() && photo_ == address) update();
        });
    }
}

void HeaderAvatar::set(const QString& photo, const QString& initials)
{
    photo_ = photo;
    initials_ = initials;
    update();
}

void HeaderAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = QuorvixColorsX::colors(this).primary;
    QColor fill = primary;
    fill.setAlphaF(0.10);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(rect());
    if (!photo_.isEmpty()) {
        const std::shared_ptr<AvatarPhotos> photos = Injector::currentOptional<AvatarPhotos>();
        const QImage image = photos ? photos->photo(photo_, devicePixelRatioF()) : QImage();
        if (!image.isNull()) {
            QPainterPath clip;
            clip.addEllipse(QRectF(rect()));
            p.setClipPath(clip);
            // The image is stretched over the whole 36 by 36 square, whatever its own size; the
            // clip cuts it to the circle.
            p.drawImage(QRectF(rect()), image);
            return;
        }
        // A photo that cannot be shown: the white person.
        DesktopGlyph::person().paint(p, QRectF(8, 8, 20, 20), Qt::white);
        return;
    }
    if (!initials_.isEmpty()) {
        p.setPen(primary);
        p.setFont(KitFont::font(13, 700));
        p.drawText(rect(), Qt::AlignCenter, initials_);
    } else {
        // The 20-px glyph is centred in the 36-px circle: (36 - 20) / 2 = 8 on each side.
        DesktopGlyph::person().paint(p, QRectF(8, 8, 20, 20), primary);
    }
}
