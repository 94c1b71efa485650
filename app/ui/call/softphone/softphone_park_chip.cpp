#include "ui/call/softphone/softphone_park_chip.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"
#include "ui/call/call_texts.h"

#include <QFontMetricsF>
#include <QPainter>

SoftphoneParkChip::SoftphoneParkChip(QWidget* parent) : DesktopButtonBase({}, parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTipSource([this] { return tooltipText(); });
}

void SoftphoneParkChip::setSlot(const ParkSlot& slot, SoftphonePanelModel::ChipAction action, Action onClick)
{
    slot_ = slot;
    action_ = action;
    setAction(action == SoftphonePanelModel::ChipAction::none ? Action() : std::move(onClick));
    setAccessibleName(QString::number(slot.position) + QLatin1Char(' ') + label());
    update();
}

QString SoftphoneParkChip::label() const
{
    if (slot_.busy) return slot_.caller.value_or(callStrings().parkBusy());
    return callStrings().parkFree();
}

QString SoftphoneParkChip::tooltipText() const
{
    switch (action_) {
    case SoftphonePanelModel::ChipAction::retrieve:
        return callStrings().parkRetrieve();
    case SoftphonePanelModel::ChipAction::park:
        return callStrings().parkAction();
    case SoftphonePanelModel::ChipAction::none:
        break;
    }
    return QString();
}

QSize SoftphoneParkChip::sizeHint() const
{
    return {120, kHeight};
}

void SoftphoneParkChip::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QColor text;
    QColor fill(Qt::transparent);
    QColor outline;
    switch (action_) {
    case SoftphonePanelModel::ChipAction::retrieve:
        text = c.warning;
        fill = withOpacity(c.warning, 12);
        outline = withOpacity(c.warning, 40);
        break;
    case SoftphonePanelModel::ChipAction::park:
        text = c.primary;
        fill = withOpacity(c.primary, 8);
        outline = c.border;
        break;
    case SoftphonePanelModel::ChipAction::none:
        text = c.textTertiary;
        outline = c.border;
        break;
    }
    if (isEnabled() && (hovered() || isDown())) fill = fill.alpha() ? fill.darker(isDown() ? 112 : 104) : withOpacity(text, 6);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);

    const QFont numberFont = KitFont::font(13, 700);
    const QFontMetricsF nm(numberFont);
    const QString number = QString::number(slot_.position);
    const qreal x = 10;
    p.setPen(text);
    p.setFont(numberFont);
    p.drawText(QRectF(x, 0, nm.horizontalAdvance(number), height()), Qt::AlignLeft | Qt::AlignVCenter, number);
    const qreal labelX = x + nm.horizontalAdvance(number) + 8;
    const QFont labelFont = KitFont::font(12, 500);
    const QFontMetricsF lm(labelFont);
    p.setFont(labelFont);
    p.drawText(QRectF(labelX, 0, width() - labelX - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
               lm.elidedText(label(), Qt::ElideRight, std::max(0.0, width() - labelX - 8)));
}
