/*
 * Lays out and paints one string in one style. visibleLines turns the text and a width into the
 * strings to draw, and both heightForWidth and paintEvent go through it, so the height a layout
 * reserves fits the lines painted at that width. Font and colour are worked out anew at each use
 * instead of being stored. A change of text or style therefore has to announce both a new geometry
 * and a repaint.
 */
#include "ui/base/text/tx_text.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace {

// ASCII digits only: these ten are the ones paintEvent measures for its digit cell, while
// QChar::isDigit also accepts the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

TXText::TXText(const QString& text, QWidget* parent) : TXText(text, Style{}, parent) {}

TXText::TXText(const QString& text, const Style& style, QWidget* parent) : QWidget(parent), text_(text), style_(style)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TXText::setText(const QString& text)
{
    // The same text again costs neither a relayout nor a repaint.
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void TXText::setStyle(const Style& style)
{
    style_ = style;
    updateGeometry();
    update();
}

int TXText::effectiveWeight(int weight, bool bold)
{
    return bold && weight == 400 ? 700 : weight;
}

QFont TXText::textFont() const
{
    QFont f = KitFont::font(font(), style_.size, effectiveWeight(style_.weight, style_.bold));
    // Unset leaves the font's own spacing; a value, even 0, is set as absolute pixels.
    if (style_.letterSpacing) f.setLetterSpacing(QFont::AbsoluteSpacing, *style_.letterSpacing);
    return f;
}

QColor TXText::textColor() const
{
    if (style_.color) return *style_.color;
    const QuorvixColors& colors = QuorvixColorsX::colors(this);
    return style_.themeColor ? colors.*(*style_.themeColor) : colors.textPrimary;
}

QStringList TXText::visibleLines(int width) const
{
    const QFont f = textFont();
    const QFontMetricsF metrics(f);
    QStringList lines;
    if (text_.isEmpty()) return lines;
    // No limit becomes 0, which passes both limit checks below, so the text wraps freely.
    const int limit = style_.maxLines.value_or(0);
    // A single-line limit does not wrap: the line is cut at the width.
    if (limit == 1) {
        QString line = text_;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << (style_.overflow == Overflow::ellipsis ? metrics.elidedText(line, Qt::ElideRight, width) : line);
        return lines;
    }
    // A line break in the text starts a new line (the layout breaks only at
    // the line separator).
    QString laid = text_;
    // One character replaces one character, so positions in the layout are also valid in text_;
    // the cut of the last line below relies on this.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, f);
    QTextOption option;
    // A word wider than the line is broken inside rather than running over the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1, width));
        // lines holds the finished lines only: with a limit of 3, the third line is created when
        // two are stored, and takes everything left.
        if (limit > 0 && lines.size() == limit - 1) {
            // The last allowed line takes the rest, cut at the width.
            QString rest = text_.mid(line.textStart());
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines << (style_.overflow == Overflow::ellipsis ? metrics.elidedText(rest, Qt::ElideRight, width) : rest);
            break;
        }
        // The range can end in the blank or separator it broke at; trimming keeps that out of the
        // width used for centring and right alignment.
        lines << laid.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize TXText::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // The hint assumes no wrapping: the widest line between breaks sets the width.
    qreal widest = 0;
    for (const QString& line : text_.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    int lines = static_cast<int>(text_.count(QLatin1Char('\n'))) + 1;
    if (style_.maxLines) lines = std::min(lines, *style_.maxLines);
    // Rounding up plus one pixel, so 80.2 becomes 82, keeps rounding from eliding a text shown at
    // its own hint.
    return {static_cast<int>(std::ceil(widest)) + 1, static_cast<int>(std::ceil(metrics.height() * lines))};
}

QSize TXText::minimumSizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // A layout may squeeze the width to nothing, but keeps the height of one line.
    return {0, static_cast<int>(std::ceil(metrics.height()))};
}

int TXText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(textFont());
    // An empty text has no visible lines but still keeps the height of one.
    const int count = std::max<qsizetype>(1, visibleLines(width).size());
    return static_cast<int>(std::ceil(metrics.height() * count));
}

void TXText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = textFont();
    painter.setFont(f);
    painter.setPen(textColor());
    const QFontMetricsF metrics(f);
    const QStringList lines = visibleLines(width());
    const qreal lineHeight = metrics.height();
    const qreal total = lineHeight * lines.size();
    qreal y = 0;
    // With neither flag the block starts at the top. Two lines of 16 centred in a height of 40
    // start at 4.
    if (style_.alignment & Qt::AlignVCenter) y = (height() - total) / 2;
    else if (style_.alignment & Qt::AlignBottom) y = height() - total;
    if (style_.overflow == Overflow::clip) painter.setClipRect(rect());
    // Digits of equal width: every digit gets the cell of the widest one.
    qreal digitCell = 0;
    if (style_.tabularFigures) {
        for (char c = '0'; c <= '9'; ++c) digitCell = std::max(digitCell, metrics.horizontalAdvance(QLatin1Char(c)));
    }
    for (const QString& line : lines) {
        qreal lineWidth = 0;
        if (style_.tabularFigures) {
            for (QChar c : line) lineWidth += isDigit(c) ? digitCell : metrics.horizontalAdvance(c);
        } else {
            lineWidth = metrics.horizontalAdvance(line);
        }
        qreal x = 0;
        // In a right-to-left layout this swaps left and right, so the tests below see the side
        // really meant.
        const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), style_.alignment);
        if (h & Qt::AlignHCenter) x = (width() - lineWidth) / 2;
        else if (h & Qt::AlignRight) x = width() - lineWidth;
        const qreal baseline = y + metrics.ascent();
        // Cells are used only when the line fits with them; a wider line is drawn as one string
        // with its natural advances.
        if (style_.tabularFigures && lineWidth <= width()) {
            for (QChar c : line) {
                const qreal advance = isDigit(c) ? digitCell : metrics.horizontalAdvance(c);
                // A digit 6 wide in a cell of 8 is moved right by 1, while x still goes on by 8,
                // so columns line up.
                const qreal offset = isDigit(c) ? (digitCell - metrics.horizontalAdvance(c)) / 2 : 0;
                painter.drawText(QPointF(x + offset, baseline), QString(c));
                x += advance;
            }
        } else {
            painter.drawText(QPointF(x, baseline), line);
        }
        y += lineHeight;
    }
}
