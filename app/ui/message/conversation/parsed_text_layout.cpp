#include "ui/message/conversation/parsed_text_layout.h"

#include "ui/base/kit_font.h"

#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <cmath>

ParsedTextLayout::ParsedTextLayout() : font_(KitFont::font(kFontSize)) {}

void ParsedTextLayout::setSpans(const QList<ParsedTextSpan>& spans)
{
    spans_ = spans;
    starts_.clear();
    starts_.reserve(spans.size());
    text_.clear();
    for (const ParsedTextSpan& span : spans) {
        starts_.append(int(text_.size()));
        text_ += span.text;
    }
    invalidate();
}

void ParsedTextLayout::setFont(const QFont& font)
{
    font_ = font;
    invalidate();
}

void ParsedTextLayout::setColors(const Colors& colors)
{
    if (colors == colors_) return;
    colors_ = colors;
    invalidate();
}

void ParsedTextLayout::layoutAt(qreal width)
{
    width = std::max<qreal>(width, 1);
    if (width == width_) return;
    width_ = width;

    layout_.clearLayout();
    layout_.setText(text_);
    layout_.setFont(font_);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout_.setTextOption(option);

    QList<QTextLayout::FormatRange> formats;
    formats.reserve(spans_.size());
    for (qsizetype i = 0; i < spans_.size(); ++i) {
        const ParsedTextSpan& span = spans_.at(i);
        if (span.text.isEmpty()) continue;
        QTextCharFormat format;
        switch (span.style) {
        case ParsedTextSpan::Style::plain: format.setForeground(colors_.text); break;
        case ParsedTextSpan::Style::mention:
            format.setForeground(colors_.mention);
            format.setFontItalic(true);
            break;
        case ParsedTextSpan::Style::tappable:
            format.setForeground(colors_.link);
            format.setFontUnderline(true);
            break;
        }
        formats.append({starts_.at(i), int(span.text.size()), format});
    }
    layout_.setFormats(formats);

    const qreal box = lineBox();
    qreal y = 0;
    naturalWidth_ = 0;
    layout_.beginLayout();
    for (;;) {
        QTextLine line = layout_.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The room the line box leaves goes half above, half below.
        line.setPosition(QPointF(0, y + (box - line.height()) / 2));
        naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
        y += box;
    }
    layout_.endLayout();
    height_ = text_.isEmpty() ? 0 : y;
}

int ParsedTextLayout::lineCount() const
{
    return layout_.lineCount();
}

void ParsedTextLayout::draw(QPainter& painter, const QPointF& origin, int selectionStart, int selectionEnd,
                            const QColor& selectionColor) const
{
    QList<QTextLayout::FormatRange> selections;
    if (selectionEnd != selectionStart) {
        QTextCharFormat selected;
        selected.setBackground(selectionColor);
        const int from = std::min(selectionStart, selectionEnd);
        selections.append({from, std::abs(selectionEnd - selectionStart), selected});
    }
    painter.save();
    painter.setPen(colors_.text);
    layout_.draw(&painter, origin, selections);
    painter.restore();
}

int ParsedTextLayout::lineIndexAt(qreal y) const
{
    if (y < 0 || layout_.lineCount() == 0) return -1;
    const int index = int(std::floor(y / lineBox()));
    return index < layout_.lineCount() ? index : -1;
}

int ParsedTextLayout::spanAt(const QPointF& point) const
{
    const int lineIndex = lineIndexAt(point.y());
    if (lineIndex < 0) return -1;
    const QTextLine line = layout_.lineAt(lineIndex);
    const QRectF natural = line.naturalTextRect();
    if (point.x() < natural.left() || point.x() >= natural.right()) return -1;
    const int offset = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
    if (offset < line.textStart() || offset >= line.textStart() + line.textLength()) return -1;
    const auto after = std::upper_bound(starts_.cbegin(), starts_.cend(), offset);
    if (after == starts_.cbegin()) return -1;
    return int(after - starts_.cbegin()) - 1;
}

int ParsedTextLayout::offsetAt(const QPointF& point) const
{
    if (layout_.lineCount() == 0) return 0;
    if (point.y() < 0) return 0;
    const int lineIndex = lineIndexAt(point.y());
    if (lineIndex < 0) return int(text_.size());
    return layout_.lineAt(lineIndex).xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
}

QList<QRectF> ParsedTextLayout::spanRects(int index) const
{
    QList<QRectF> rects;
    if (index < 0 || index >= spans_.size()) return rects;
    const int start = starts_.at(index);
    const int end = start + int(spans_.at(index).text.size());
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        const int from = std::max(start, line.textStart());
        const int to = std::min(end, line.textStart() + line.textLength());
        if (from >= to) continue;
        const qreal x1 = line.cursorToX(from);
        const qreal x2 = line.cursorToX(to);
        rects.append(QRectF(QPointF(std::min(x1, x2), i * lineBox()), QPointF(std::max(x1, x2), (i + 1) * lineBox())));
    }
    return rects;
}
