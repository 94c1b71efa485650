/*
 * Draws the range chip by hand and sizes it from its text, so the fixed size policy keeps it
 * exactly as wide as the label needs. sizeHint() and paintEvent() share the same font, margins and
 * icon size, and their horizontal sums must be changed together.
 */
#include "ui/settings/call_report/call_report_range_chip.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/kit_font.h"
#include "ui/settings/call_report/call_report_glyphs.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kHeight = 36;
constexpr int kSide = 14;
constexpr int kIcon = 18;
QFont chipFont()
{
    return KitFont::font(14, 600);
}
}  // namespace

CallReportRangeChip::CallReportRangeChip(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CallReportRangeChip::sizeHint() const
{
    const int label = QFontMetrics(chipFont()).horizontalAdvance(text());
    // A few pixels of slack: eliding measures with fractions.
    return QSize(kSide + kIcon + 8 + label + 4 + 4 + kIcon + kSide, kHeight);
}

QSize CallReportRangeChip::minimumSizeHint() const
{
    return sizeHint();
}

void CallReportRangeChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = QuorvixColorsX::colors(this).primary;
    // The half-pixel inset puts the one-pixel outline inside the widget, where its outer half is
    // not clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(DesktopUI::alpha(primary, isDown() ? 50 : 30), 1));
    p.setBrush(DesktopUI::alpha(primary, underMouse() ? 16 : 10));
    p.drawRoundedRect(box, 24, 24);

    const qreal iconTop = (height() - kIcon) / 2.0;
    CallReportGlyphs::filter().paint(p, QRectF(kSide, iconTop, kIcon, kIcon), primary);
    const int textLeft = kSide + kIcon + 8;
    // The text gets width - 76 pixels, while the hinted width is 80 + label. A 100 pixel label
    // gives a 180 pixel chip with 104 for the text, so it is elided only when the chip is made
    // narrower.
    const int textRight = width() - kSide - kIcon - 4;
    p.setPen(primary);
    p.setFont(chipFont());
    p.drawText(QRect(textLeft, 0, textRight - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(chipFont()).elidedText(text(), Qt::ElideRight, textRight - textLeft));
    CallReportGlyphs::arrowDown().paint(p, QRectF(width() - kSide - kIcon, iconTop, kIcon, kIcon), primary);
}
