/*
 * Draws one report figure as an outlined card, its optional icon, label and value stacked and
 * centred. The size hints and the painting measure the same two fonts, so a change of font or
 * spacing has to be made in both. A new value only schedules a repaint, since the size does not
 * depend on the texts.
 */
#include "ui/settings/call_report/call_report_card.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kPadding = 12;
constexpr int kIcon = 30;
constexpr int kGap = 4;
constexpr qreal kLabelSize = 16;
constexpr qreal kValueSize = 24;
}  // namespace

CallReportCard::CallReportCard(const QString& label, QuorvixColors::Slot color, DesktopGlyph icon, QWidget* parent)
    : QWidget(parent), label_(label), color_(color), icon_(std::move(icon))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CallReportCard::setValue(const QString& value)
{
    if (value == value_) return;
    value_ = value;
    update();
}

QSize CallReportCard::sizeHint() const
{
    // Every card of the report has the same height, with or without its icon.
    const int label = QFontMetrics(KitFont::font(kLabelSize, 500)).height();
    const int value = QFontMetrics(KitFont::font(kValueSize, 700)).height();
    return QSize(180, 2 * kPadding + kIcon + kGap + label + kGap + value);
}

QSize CallReportCard::minimumSizeHint() const
{
    return QSize(80, sizeHint().height());
}

void CallReportCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The slot is a pointer to member applied to the current palette, so each paint picks up the
    // colours then in force.
    const QColor color = QuorvixColorsX::colors(this).*color_;
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it from being cut at
    // the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QFont labelFont = KitFont::font(kLabelSize, 500);
    const QFont valueFont = KitFont::font(kValueSize, 700);
    const int labelHeight = QFontMetrics(labelFont).height();
    const int valueHeight = QFontMetrics(valueFont).height();
    const int inner = width() - 2 * kPadding;
    // The stack is centred: a card without an icon has the same height.
    const int stack = (icon_.isNull() ? 0 : kIcon + kGap) + labelHeight + kGap + valueHeight;
    // At the hinted height the stack starts at 12 with an icon. Without one it is 34 shorter, so
    // it starts 17 lower, at 29.
    int y = (height() - stack) / 2;
    if (!icon_.isNull()) {
        icon_.paint(p, QRectF((width() - kIcon) / 2.0, y, kIcon, kIcon), color);
        y += kIcon + kGap;
    }
    p.setPen(color);
    p.setFont(labelFont);
    p.drawText(QRect(kPadding, y, inner, labelHeight), Qt::AlignCenter,
               QFontMetrics(labelFont).elidedText(label_, Qt::ElideRight, inner));
    y += labelHeight + kGap;
    p.setFont(valueFont);
    p.drawText(QRect(kPadding, y, inner, valueHeight), Qt::AlignCenter,
               QFontMetrics(valueFont).elidedText(value_, Qt::ElideRight, inner));
}
