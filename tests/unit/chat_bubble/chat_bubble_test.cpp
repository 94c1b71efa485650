#include "ui/message/conversation/chat_bubble.h"
#include "ui/message/conversation/chat_bubble_shape.h"

#include <QLabel>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Content of a fixed preferred size.
class SizedContent : public QWidget {
public:
    SizedContent(QSize hint, bool expanding = false) : hint_(hint)
    {
        setSizePolicy(expanding ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

struct CornerCase {
    bool isSender;
    bool tail;
    bool squareTopRight;
    bool squareTopLeft;
};

class BubbleCorners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(BubbleCorners, TheTailSquaresTheTopCornerOnTheBubblesOwnSide)
{
    const CornerCase c = GetParam();
    const QRectF area(0, 0, 120, 60);
    const QPainterPath path = SpecialChatBubbleOne::bubblePath(area, c.isSender, c.tail);
    const QRectF r = SpecialChatBubbleOne::bubbleRect(area, c.isSender);
    // The 10 px allowance is on the tail side.
    EXPECT_EQ(r, c.isSender ? QRectF(0, 0, 110, 60) : QRectF(10, 0, 110, 60));
    EXPECT_FALSE(path.contains(c.isSender ? QPointF(115, 30) : QPointF(5, 30)));
    // A point just inside a corner is painted only where the corner is square.
    const qreal in = 1.0;
    EXPECT_EQ(path.contains(QPointF(r.right() - in, r.top() + in)), c.squareTopRight);
    EXPECT_EQ(path.contains(QPointF(r.left() + in, r.top() + in)), c.squareTopLeft);
    EXPECT_FALSE(path.contains(QPointF(r.right() - in, r.bottom() - in)));
    EXPECT_FALSE(path.contains(QPointF(r.left() + in, r.bottom() - in)));
    EXPECT_TRUE(path.contains(r.center()));
}

INSTANTIATE_TEST_SUITE_P(SenderTimesTail, BubbleCorners,
                         ::testing::Values(CornerCase{true, true, true, false}, CornerCase{true, false, false, false},
                                           CornerCase{false, true, false, true}, CornerCase{false, false, false, false}));

TEST(BubbleLayout, MarginsSidesAndSpacing)
{
    // Sender: bubble, 1 px, side view, at the right; 17 px on the tail side.
    const BubbleSpecialOne::Geometry sent = BubbleSpecialOne::arrange(true, true, 500, QSize(100, 40), QSize(16, 16));
    EXPECT_EQ(sent.side, QRect(484, 10, 16, 16));
    EXPECT_EQ(sent.bubble, QRect(484 - 1 - 124, 10, 124, 54));
    EXPECT_EQ(sent.content, QRect(sent.bubble.left() + 7, 17, 100, 40));
    EXPECT_EQ(sent.bubble.right() - sent.content.right(), 17);
    EXPECT_EQ(sent.height, 10 + 54 + 2);
    // Receiver: side view, 1 px, bubble, at the left; not first in its group.
    const BubbleSpecialOne::Geometry got = BubbleSpecialOne::arrange(false, false, 500, QSize(100, 40), QSize(16, 16));
    EXPECT_EQ(got.side, QRect(0, 6, 16, 16));
    EXPECT_EQ(got.bubble, QRect(17, 6, 124, 54));
    EXPECT_EQ(got.content, QRect(17 + 17, 13, 100, 40));
    EXPECT_EQ(got.height, 6 + 54 + 2);
}

TEST(BubbleLayout, ContentWidthLimits)
{
    EXPECT_DOUBLE_EQ(BubbleSpecialOne::maxContentWidth(500, std::nullopt, 1200), 390);
    EXPECT_DOUBLE_EQ(BubbleSpecialOne::maxContentWidth(500, 200, 1200), 200);
    // An unbounded parent: the window's width counts.
    EXPECT_DOUBLE_EQ(BubbleSpecialOne::maxContentWidth(std::numeric_limits<qreal>::infinity(), std::nullopt, 1000), 780);
    EXPECT_DOUBLE_EQ(BubbleSpecialOne::maxContentWidth(std::nan(""), std::nullopt, 1000), 780);

    // A long text wraps at 78 % of a 500 px row; a short one keeps its own width.
    auto* longText = new QLabel(QString(400, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")));
    longText->setWordWrap(true);
    BubbleSpecialOne longBubble(false, longText, true, Qt::white, true, std::nullopt, true);
    longBubble.resize(500, 100);
    const BubbleSpecialOne::Geometry wrapped = longBubble.geometryFor(500);
    EXPECT_LE(wrapped.content.width(), 390);
    EXPECT_GT(wrapped.content.width(), 0);
    EXPECT_GT(wrapped.content.height(), 100);
    EXPECT_EQ(longBubble.heightForWidth(500), wrapped.height);

    auto* shortText = new QLabel(QStringLiteral("Hi"));
    BubbleSpecialOne shortBubble(true, shortText, false, Qt::white, false, std::nullopt, true);
    EXPECT_EQ(shortBubble.geometryFor(500).content.width(), shortText->sizeHint().width());

    // Media, a preview or a reply: at most 200 px, even in a wide row.
    BubbleSpecialOne media(true, new SizedContent(QSize(600, 200), true), true, Qt::white, true, 200, false);
    EXPECT_EQ(media.geometryFor(900).content.width(), 200);
    // Content that expands takes the whole limit unless it is intrinsic.
    BubbleSpecialOne expanding(true, new SizedContent(QSize(50, 20), true), true, Qt::white, true, std::nullopt, false);
    EXPECT_EQ(expanding.geometryFor(500).content.width(), 390);
    BubbleSpecialOne intrinsic(true, new SizedContent(QSize(50, 20), true), true, Qt::white, true, std::nullopt, true);
    EXPECT_EQ(intrinsic.geometryFor(500).content.width(), 50);
}

TEST(BubbleLayout, ChildrenArePlacedWhereTheGeometrySays)
{
    auto* content = new SizedContent(QSize(120, 30));
    auto* side = new SizedContent(QSize(14, 14));
    BubbleSpecialOne bubble(true, content, true, Qt::white, true, std::nullopt, true, side);
    bubble.resize(600, bubble.heightForWidth(600));
    bubble.show();
    const BubbleSpecialOne::Geometry g = bubble.geometryFor(600);
    EXPECT_EQ(content->geometry(), g.content);
    EXPECT_EQ(side->geometry(), g.side);
    EXPECT_EQ(content->parentWidget(), &bubble);
}

}  // namespace
