/*
 * Draws one settings row, with an icon tile, a title, an optional subtitle and a trailing mark or
 * control, and runs its click handler. The spinner and the control are child widgets that
 * placeChildren positions by hand, without a layout; the rest is painted. Setters store a value
 * and then refresh what depends on it: child positions, cursor, size hint or pixels. Whether the
 * row reacts to the mouse is decided in acts, which the click, the cursor and the hover fill all
 * consult.
 */
#include "ui/settings/settings_entry_row.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/list/circular_progress.h"
#include "ui/settings/settings_glyphs.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kHeightPlain = 50;
constexpr int kHeightWithSubtitle = 58;
constexpr int kTile = 30;
constexpr int kLeft = 14;
constexpr int kTextLeft = kLeft + kTile + 14;
constexpr int kRight = 14;

} // namespace

SettingsEntryRow::SettingsEntryRow(const DesktopGlyph& icon, const QString& title, QWidget* parent)
    : QWidget(parent), icon_(icon), title_(title)
{
    setAttribute(Qt::WA_Hover);
    spinner_ = new CircularProgress(16, 2, [this] { return QuorvixColorsX::colors(this).primary; }, this);
    spinner_->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateCursor();
}

void SettingsEntryRow::setIcon(const DesktopGlyph& icon)
{
    icon_ = icon;
    update();
}

// Needs no updateGeometry: the title is elided to fit and does not enter sizeHint, unlike the
// subtitle, whose presence raises the height from 50 to 58.
void SettingsEntryRow::setTitle(const QString& title)
{
    if (title_ == title) return;
    title_ = title;
    update();
}

void SettingsEntryRow::setSubtitle(const QString& subtitle)
{
    if (subtitle_ == subtitle) return;
    subtitle_ = subtitle;
    updateGeometry();
    update();
}

void SettingsEntryRow::setTrailing(Trailing trailing, QWidget* control)
{
    trailing_ = trailing;
    // The row owns its control as the parent. deleteLater lets the old control finish if this call
    // comes from one of its own signals; passing the same control again keeps it.
    if (control_ && control_ != control) control_->deleteLater();
    control_ = control;
    if (control_) {
        control_->setParent(this);
        control_->show();
    }
    // Placed before the repaint because paintEvent reads the control's x to find where the text
    // must end.
    placeChildren();
    updateCursor();
    update();
}

void SettingsEntryRow::setLoading(bool loading)
{
    loading_ = loading;
    spinner_->setVisible(loading);
    placeChildren();
    updateCursor();
    updateGeometry();
    update();
}

void SettingsEntryRow::setAccent(std::optional<QuorvixColors::Slot> slot)
{
    accent_ = slot;
    update();
}

// A loading row, a locked row and a row with a control do not click even with a handler set;
// Trailing::lock, for instance, gives an arrow cursor and no hover fill.
bool SettingsEntryRow::acts() const
{
    return !loading_ && onClick_ && (trailing_ == Trailing::chevron || trailing_ == Trailing::none);
}

void SettingsEntryRow::click()
{
    if (acts()) onClick_();
}

void SettingsEntryRow::updateCursor()
{
    setCursor(acts() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize SettingsEntryRow::sizeHint() const
{
    return QSize(320, subtitle().isEmpty() ? kHeightPlain : kHeightWithSubtitle);
}

QSize SettingsEntryRow::minimumSizeHint() const
{
    return QSize(200, sizeHint().height());
}

void SettingsEntryRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void SettingsEntryRow::placeChildren()
{
    // At height 50 this gives x 21 and y 17, the middle of the icon tile, which paintEvent leaves
    // out while loading.
    spinner_->move(kLeft + (kTile - 16) / 2, (height() - 16) / 2);
    if (control_) {
        const QSize size = control_->sizeHint();
        control_->setGeometry(width() - kRight - size.width(), (height() - size.height()) / 2, size.width(),
                              size.height());
    }
}

void SettingsEntryRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    if (hovered_ && acts()) {
        QColor hover = c.border;
        hover.setAlphaF(0.45);
        p.fillRect(rect(), hover);
    }
    // accent_ holds a pointer to a colour member, looked up in the current palette on each paint.
    // Without one the tile is primary and the title keeps the normal text colour.
    const QColor accent = accent_ ? c.*(*accent_) : c.primary;
    if (!loading_) {
        const QRectF tile(kLeft, (height() - kTile) / 2.0, kTile, kTile);
        QColor tint = accent;
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(tile, 8, 8);
        icon_.paint(p, tile.adjusted(7, 7, -7, -7), accent);
    }
    int right = width() - kRight;
    if (trailing_ == Trailing::chevron || trailing_ == Trailing::lock) {
        const QRectF mark(right - 18, (height() - 18) / 2.0, 18, 18);
        if (trailing_ == Trailing::chevron) SettingsGlyphs::chevronRight().paint(p, mark, c.textSecondary);
        else SettingsGlyphs::lock().paint(p, mark.adjusted(1, 1, -1, -1), c.warning);
        right -= 18 + 10;
    } else if (trailing_ == Trailing::widget && control_) {
        right = control_->x() - 10;
    }
    const QString sub = subtitle();
    const QFont titleFont = KitFont::font(13, 500);
    const QFont subFont = KitFont::font(12);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    // With a chevron at width 320, right is 320 - 14 - 28 = 278 and the text gets 220. The clamp
    // stops a very narrow row from producing a negative width.
    const int textWidth = qMax(0, right - kTextLeft);
    const int block = tm.height() + (sub.isEmpty() ? 0 : 2 + sm.height());
    int y = (height() - block) / 2;
    p.setFont(titleFont);
    p.setPen(accent_ ? accent : c.textPrimary);
    p.drawText(QRect(kTextLeft, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title_, Qt::ElideRight, textWidth));
    if (!sub.isEmpty()) {
        y += tm.height() + 2;
        p.setFont(subFont);
        p.setPen(c.textSecondary);
        p.drawText(QRect(kTextLeft, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(sub, Qt::ElideRight, textWidth));
    }
}

void SettingsEntryRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The handler runs before the base call, so it must not delete this row directly; deleteLater
    // is fine.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    QWidget::mouseReleaseEvent(event);
}

void SettingsEntryRow::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void SettingsEntryRow::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}
