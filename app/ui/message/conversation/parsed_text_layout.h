#pragma once

#include "ui/message/conversation/parsed_text_span.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPainter;

// The laid-out text of a message: its styled pieces wrapped at a width, 14 px
// at a line height of 1.35, start-aligned. A view or a painted list row
// draws it with draw() and asks which piece lies under the pointer; it holds
// no widget. Offsets are UTF-16 units of the shown text (a mention shows its
// name alone, so they differ from the message's own offsets after one).
class ParsedTextLayout {
public:
    static constexpr qreal kFontSize = 14;
    static constexpr qreal kLineHeight = 1.35;

    struct Colors {
        QColor text;     // plain pieces
        QColor mention;  // mentions
        QColor link;     // tappable pieces
        bool operator==(const Colors& other) const = default;
    };

    ParsedTextLayout();

    void setSpans(const QList<ParsedTextSpan>& spans);
    const QList<ParsedTextSpan>& spans() const { return spans_; }
    // The text shown: the pieces one after the other.
    const QString& text() const { return text_; }
    // Where each piece begins in text().
    int spanStart(int index) const { return starts_.value(index); }
    // The base font (the application's at 14 px unless set).
    void setFont(const QFont& font);
    void setColors(const Colors& colors);

    // Lays the text out `width` wide (again only when something changed).
    void layoutAt(qreal width);
    qreal width() const { return width_; }
    // The height the text takes at the width laid out.
    qreal height() const { return height_; }
    // The widest line at the width laid out: what a bubble shrinks to.
    qreal naturalWidth() const { return naturalWidth_; }
    int lineCount() const;

    // Draws the text with its top left at `origin`; the shown text from
    // `selectionStart` to `selectionEnd` on `selectionColor`.
    void draw(QPainter& painter, const QPointF& origin, int selectionStart = 0, int selectionEnd = 0,
              const QColor& selectionColor = QColor()) const;

    // The piece under `point` (relative to the text's top left), or -1 when
    // the point is on no character.
    int spanAt(const QPointF& point) const;
    // The cursor position in text() nearest to `point`.
    int offsetAt(const QPointF& point) const;
    // The rectangles a piece covers, one a line.
    QList<QRectF> spanRects(int index) const;

    // The line box: kFontSize times kLineHeight.
    static qreal lineBox() { return kFontSize * kLineHeight; }

private:
    int lineIndexAt(qreal y) const;
    void invalidate() { width_ = -1; }

    QList<ParsedTextSpan> spans_;
    QList<int> starts_;
    QString text_;
    QFont font_;
    Colors colors_;
    QTextLayout layout_;
    qreal width_ = -1;
    qreal height_ = 0;
    qreal naturalWidth_ = 0;
};
