/*
 * Draws a tinted circle with initials, a person icon or nothing inside, in that order of
 * preference. The widget's size is fixed by the radius, and new initials cause a repaint only.
 */
#include "ui/call/softphone/softphone_avatar.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"
#include "ui/call/call_glyphs.h"

#include <QPainter>

SoftphoneAvatar::SoftphoneAvatar(int radius, qreal initialsSize, bool personWhenEmpty, QWidget* parent)
    : QWidget(parent), radius_(radius), initialsSize_(initialsSize), personWhenEmpty_(personWhenEmpty)
{
    setFixedSize(2 * radius, 2 * radius);
}

void SoftphoneAvatar::setInitials(const QString& initials)
{
    // Unchanged initials return early, so repeated refreshes cause no needless repaints.
    if (initials == initials_) return;
    initials_ = initials;
    update();
}

void SoftphoneAvatar::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c.primary, 15));
    p.drawEllipse(QRectF(rect()));
    if (!initials_.isEmpty()) {
        p.setPen(c.primary);
        p.setFont(KitFont::font(initialsSize_, 600));
        p.drawText(QRectF(rect()), Qt::AlignCenter, initials_);
    } else if (personWhenEmpty_) {
        // The icon's side equals the radius, half the diameter: radius 20 places it at 10, 10 in
        // the circle.
        const qreal s = radius_;  // a 20 px icon in the 40 px circle
        CallGlyphs::person().paint(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), c.primary);
    }
}
