#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

// The speech bubble around one message. It takes the whole width of its row
// and places, at the top right for a sent message (`isSender`) or the top
// left for a received one: the bubble holding `child` (any content widget:
// text, media tiles, a reply), 1 px, and `sideView` (the channel icon; on the
// outer side). It owns both widgets.
//
// The content is at most `maxWidth` wide when given, else 78 % of the row's
// width (the window's width when the row has none yet), and takes its own
// preferred width within that (intrinsicWidth), or the whole limit when it
// expands horizontally and intrinsicWidth is false; wrapping content (with a
// height for its width) is then as narrow as it gets without more lines than
// at the full limit. Its height follows its
// width (heightForWidth) when it has one. The bubble adds 7 px of margin on
// every side but the tail side, which has 17; 10 px (6 px unless
// `isFirstInGroup`) above, 2 px below. Painted by SpecialChatBubbleOne.
class BubbleSpecialOne : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kWidthShare = 0.78;
    static constexpr int kMargin = 7;
    static constexpr int kTailMargin = 17;
    static constexpr int kGap = 1;
    static constexpr int kFirstSpacing = 10;
    static constexpr int kSpacing = 6;
    static constexpr int kBottomSpacing = 2;

    struct Geometry {
        QRect bubble;   // the painted area, tail allowance included
        QRect content;  // where the child sits
        QRect side;     // where the side view sits (empty without one)
        int height = 0; // of the whole row
    };

    BubbleSpecialOne(bool isSender, QWidget* child, bool tail, QColor color, bool isFirstInGroup = false,
                     std::optional<int> maxWidth = std::nullopt, bool intrinsicWidth = false,
                     QWidget* sideView = nullptr, QWidget* parent = nullptr);

    // The content's width limit in a row `available` wide; an unbounded
    // (infinite or NaN) width stands for `windowWidth`.
    static qreal maxContentWidth(qreal available, std::optional<int> maxWidth, qreal windowWidth);
    // Where everything goes in a row `width` wide for content and side view
    // of these sizes.
    static Geometry arrange(bool isSender, bool isFirstInGroup, int width, QSize content, QSize side);

    // The layout for the current width.
    Geometry geometryFor(int width) const;

    bool isSender() const { return isSender_; }
    bool tail() const { return tail_; }
    QColor color() const { return color_; }
    QWidget* child() const { return child_; }
    QWidget* sideView() const { return sideView_; }
    void setColor(const QColor& color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QSize contentSize(int width) const;
    QSize sideSize() const;
    void place();

    bool isSender_;
    QPointer<QWidget> child_;
    bool tail_;
    QColor color_;
    bool isFirstInGroup_;
    std::optional<int> maxWidth_;
    bool intrinsicWidth_;
    QPointer<QWidget> sideView_;
};
