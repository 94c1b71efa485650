/*
 * Paints the user's avatar, name, e-mail and line chip directly, without child widgets. The
 * setters store their values and ask for a new layout and a repaint, as the height depends on
 * which parts are present. sizeHint(), chipRect() and paintEvent() repeat the same distances and
 * must be changed together, or the chip is painted in one place and clicked in another.
 */
#include "ui/settings/settings_header.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/home/desktop_sidebar_profile.h"
#include "ui/settings/settings_glyphs.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kAvatar = 40;
// Text starts at 54 px: the avatar's 40 and a gap of 14.
constexpr int kTextLeft = kAvatar + 14;
constexpr int kChipHeight = 24;

// A missing address and one of blanks alone both come back empty, which drops the e-mail line from
// the layout.
QString emailOf(const User& user)
{
    return user.email.value_or(QString()).trimmed();
}

} // namespace

SettingsHeader::SettingsHeader(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SettingsHeader::setUser(const std::optional<User>& user)
{
    user_ = user;
    // The hint has a new height when a part appears or goes, so the layout has to ask again.
    updateGeometry();
    update();
}

void SettingsHeader::setChip(const QString& label, const QColor& dot)
{
    chipLabel_ = label;
    dot_ = dot;
    updateGeometry();
    update();
}

// Adds up the same block as paintEvent() and 8 px more, 4 above and 4 below. Without a user, or
// with little text, the height is 64.
QSize SettingsHeader::sizeHint() const
{
    if (!user_) return QSize(400, 64);
    int h = QFontMetrics(KitFont::font(16, 600)).height();
    if (!emailOf(*user_).isEmpty()) h += 2 + QFontMetrics(KitFont::font(12)).height();
    if (!chipLabel_.isEmpty()) h += 8 + kChipHeight;
    return QSize(400, qMax(64, h + 8));
}

// An empty rectangle contains no point, so without a user or a label the mouse handlers find no
// chip.
QRect SettingsHeader::chipRect() const
{
    if (!user_ || chipLabel_.isEmpty()) return {};
    // Left pad, dot, gap, label, gap, chevron space and right pad: a label 60 px wide gives 111. A
    // narrow header caps it at the space right of the avatar.
    const int w = 10 + 9 + 6 + QFontMetrics(KitFont::font(12, 500)).horizontalAdvance(chipLabel_) + 6 + 12 + 8;
    return QRect(kTextLeft, height() - 4 - kChipHeight, qMin(w, width() - kTextLeft), kChipHeight);
}

void SettingsHeader::paintEvent(QPaintEvent*)
{
    if (!user_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    // The avatar is centred on the whole height, whatever lines stand beside it.
    const QRectF avatar(0, (height() - kAvatar) / 2.0, kAvatar, kAvatar);
    QColor tint = c.primary;
    tint.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(avatar);
    p.setPen(c.primary);
    p.setFont(KitFont::font(15, 700));
    p.drawText(avatar, Qt::AlignCenter, DesktopSidebarProfile::initials(user_->fullName()));

    const int textWidth = width() - kTextLeft;
    const QFont nameFont = KitFont::font(16, 600);
    const QFont mailFont = KitFont::font(12);
    const QFontMetrics nm(nameFont);
    const QFontMetrics mm(mailFont);
    const QString email = emailOf(*user_);
    int block = nm.height();
    if (!email.isEmpty()) block += 2 + mm.height();
    if (!chipLabel_.isEmpty()) block += 8 + kChipHeight;
    // With the hinted height the block starts 4 px from the top and ends 4 px from the bottom,
    // which is where chipRect() puts the chip.
    int y = (height() - block) / 2;
    p.setFont(nameFont);
    p.setPen(c.textHeading);
    p.drawText(QRect(kTextLeft, y, textWidth, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nm.elidedText(user_->fullName(), Qt::ElideRight, textWidth));
    y += nm.height();
    if (!email.isEmpty()) {
        y += 2;
        p.setFont(mailFont);
        p.setPen(c.textSecondary);
        p.drawText(QRect(kTextLeft, y, textWidth, mm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   mm.elidedText(email, Qt::ElideRight, textWidth));
        y += mm.height();
    }
    if (!chipLabel_.isEmpty()) {
        const QRect chip = chipRect();
        QColor fill = c.fieldBackground;
        p.setPen(QPen(c.border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), kChipHeight / 2.0, kChipHeight / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(dot_);
        p.drawEllipse(QRectF(chip.left() + 10, chip.center().y() - 4.5 + 0.5, 9, 9));
        const QFont chipFont = KitFont::font(12, 500);
        const QFontMetrics cm(chipFont);
        const int labelLeft = chip.left() + 10 + 9 + 6;
        // Stops the label just before the chevron, which starts 19 px from the right edge; a very
        // narrow chip gives zero, not a negative width.
        const int labelWidth = qMax(0, chip.right() - 20 - labelLeft);
        p.setFont(chipFont);
        p.setPen(c.textPrimary);
        p.drawText(QRect(labelLeft, chip.top(), labelWidth, chip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   cm.elidedText(chipLabel_, Qt::ElideRight, labelWidth));
        SettingsGlyphs::chevronRight().paint(p, QRectF(chip.right() - 19, chip.center().y() - 5.5, 11, 11),
                                             c.textSecondary);
    }
}

void SettingsHeader::mouseMoveEvent(QMouseEvent* event)
{
    // The hand shows only when a click would do something: over the chip and with an action set.
    setCursor(chipRect().contains(event->position().toPoint()) && onChip_ ? Qt::PointingHandCursor
                                                                          : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void SettingsHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on the release, and only for the left button.
    if (event->button() == Qt::LeftButton && chipRect().contains(event->position().toPoint()) && onChip_) onChip_();
    QWidget::mouseReleaseEvent(event);
}
