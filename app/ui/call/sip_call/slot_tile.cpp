/*
 * Shows one parking slot as a tile with a numbered badge and two lines of text, all drawn by hand
 * from a copy of the slot. The busy flag drives the second line, the colours and whether a choose
 * action exists at all.
 */
#include "ui/call/sip_call/slot_tile.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"
#include "ui/call/call_texts.h"

#include <QFontMetricsF>
#include <QPainter>

// A busy slot hands the base class an empty action, so the given callback is dropped and cannot
// run from this tile.
SlotTile::SlotTile(const ParkSlot& slot, Action onChoose, QWidget* parent)
    : DesktopButtonBase(slot.busy ? Action() : std::move(onChoose), parent), slot_(slot)
{
    setFixedHeight(58);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(firstLine() + QLatin1Char(' ') + secondLine());
}

QString SlotTile::firstLine() const
{
    return callStrings().parkPosition(slot_.position) + QStringLiteral(" · ") + slot_.code;
}

QString SlotTile::secondLine() const
{
    // The caller is optional; a busy slot without one falls back to the general busy text.
    if (slot_.busy) return slot_.caller.value_or(callStrings().parkBusy());
    return callStrings().parkFree();
}

void SlotTile::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    const QColor state = slot_.busy ? c.error : c.success;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(hovered() && isEnabled() ? withOpacity(c.primary, 6) : QColor(Qt::transparent));
    // The half-pixel inset keeps the 1 px outline, which is centred on its path, inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QRectF badge(12, (height() - 26) / 2.0, 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(state, 14));
    p.drawEllipse(badge);
    p.setPen(state);
    p.setFont(KitFont::font(12, 700));
    p.drawText(badge, Qt::AlignCenter, QString::number(slot_.position));

    // The badge ends at 12 + 26 = 38, so text starts at 48; a tile 190 wide leaves 132 before
    // eliding.
    const qreal x = badge.right() + 10;
    const qreal w = width() - x - 10;
    const QFont first = KitFont::font(13, 600);
    const QFont second = KitFont::font(11);
    const QFontMetricsF fm(first);
    const QFontMetricsF sm(second);
    // Centres both lines and their 2 px gap as one block: line heights of 18 and 15 in 58 give a
    // top of 11.5.
    const qreal top = (height() - fm.height() - sm.height() - 2) / 2;
    p.setFont(first);
    p.setPen(slot_.busy ? c.textSecondary : c.textPrimary);
    p.drawText(QRectF(x, top, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(firstLine(), Qt::ElideRight, w));
    p.setFont(second);
    p.setPen(state);
    p.drawText(QRectF(x, top + fm.height() + 2, w, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(secondLine(), Qt::ElideRight, w));
}
