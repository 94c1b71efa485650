#include "res/theme/quorvix_colors_x.h"
#include "ui/message/conversation/message_row_painter.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// The rows of the conversation as the user sees them: where the painted
// bubble stands, its margins around the content, the channel icon beside it,
// the space above and below, and that the bubble is painted where measured.
struct RowCase {
    const char* name;
    bool outbound;
    bool startsGroup;
    bool dateHeader;
    enum class Content { shortText, longText, document } content;
};

MessageItem rowItem(const RowCase& c)
{
    MessageItem item;
    item.message.id = QStringLiteral("m1");
    item.message.direction = c.outbound ? QStringLiteral("outbound") : QStringLiteral("inbound");
    item.message.status = QStringLiteral("sent");
    item.message.clientDate = QDateTime(QDate(2026, 3, 2), QTime(9, 5));
    switch (c.content) {
    case RowCase::Content::shortText: item.message.messageText = QStringLiteral("On my way"); break;
    case RowCase::Content::longText: item.message.messageText = QStringLiteral("words to wrap ").repeated(40); break;
    case RowCase::Content::document:
        item.message.messageText = QStringLiteral("The quote");
        item.message.medias = QList<Media>{Media{QStringLiteral("d1"), QStringLiteral("application/pdf"),
                                                 QStringLiteral("https://media.example/d1"), false}};
        break;
    }
    item.startsGroup = c.startsGroup;
    item.showDateHeader = c.dateHeader;
    return item;
}

class MessageRowBubble : public ::testing::TestWithParam<RowCase> {};

TEST_P(MessageRowBubble, TheBubbleStandsAtItsSideWithItsMarginsAndIsPaintedThere)
{
    const RowCase c = GetParam();
    const int width = 600;
    QWidget context;
    const MessageItem item = rowItem(c);
    const MessageRowGeometry g = MessageRowPainter::measure(item, width, &context);

    // Above the bubble: the day chip 15 px from the top and 15 px clear of
    // the bubble's row, whose own space is 10 px for the first of a run, else 6.
    int top = c.startsGroup ? 10 : 6;
    if (c.dateHeader) {
        EXPECT_EQ(g.chip.top(), 15);
        EXPECT_LE(std::abs(g.chip.left() - (width - 1 - g.chip.right())), 1) << "centred";
        top += g.chip.bottom() + 1 + 15;
    } else {
        EXPECT_TRUE(g.chip.isNull());
    }
    EXPECT_EQ(g.bubble.top(), top);
    EXPECT_EQ(g.height, g.bubble.bottom() + 1 + 2) << "2 px below the bubble";

    // Sides: the 14 px channel icon at the row's edge, 1 px, the 10 px left
    // unpainted on the tail side, then the bubble.
    if (c.outbound) {
        EXPECT_EQ(g.sideIcon, QRect(width - 14, top, 14, 14));
        EXPECT_EQ(g.bubble.right() + 1, width - 14 - 1 - 10);
    } else {
        EXPECT_EQ(g.sideIcon, QRect(0, top, 14, 14));
        EXPECT_EQ(g.bubble.left(), 14 + 1 + 10);
    }

    // 7 px between the painted bubble and its content on every side.
    const QRect content = g.text.united(g.footer).united(g.medias.value(0));
    EXPECT_EQ(g.text.left() - g.bubble.left(), 7);
    EXPECT_EQ(g.bubble.right() - content.right(), 7);
    EXPECT_EQ(content.top() - g.bubble.top(), 7);
    EXPECT_EQ(g.bubble.bottom() - g.footer.bottom(), 7);

    // The content's width: a text alone as wide as it needs, up to 78 % of
    // the row; anything else exactly as wide as an attachment tile (200).
    switch (c.content) {
    case RowCase::Content::shortText: EXPECT_LT(g.bubble.width(), 120); break;
    case RowCase::Content::longText:
        EXPECT_LE(g.text.width(), 468);
        EXPECT_GT(g.text.width(), 400) << "wrapped near the limit";
        EXPECT_GT(g.text.height(), 3 * g.footer.height());
        break;
    case RowCase::Content::document:
        EXPECT_EQ(g.medias.value(0).width(), 200);
        EXPECT_EQ(g.bubble.width(), 200 + 2 * 7);
        break;
    }

    // Painted where measured: the bubble's colour just inside its left and
    // right edges, the background just outside them.
    const QColor background(0xFF00FF);
    QImage picture(width, g.height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(background);
    {
        QPainter p(&picture);
        MessageRowPainter::paint(p, item, g, 0, &context);
    }
    const QuorvixColors& colours = QuorvixColorsX::colors(&context);
    const QColor fill = c.outbound ? colours.primarySoft : colours.surfaceAlt;
    const int middle = g.bubble.center().y();
    EXPECT_EQ(picture.pixelColor(g.bubble.left() + 2, middle).rgb(), fill.rgb());
    EXPECT_EQ(picture.pixelColor(g.bubble.right() - 2, middle).rgb(), fill.rgb());
    EXPECT_EQ(picture.pixelColor(g.bubble.left() - 2, middle).rgb(), background.rgb());
    EXPECT_EQ(picture.pixelColor(g.bubble.right() + 2, middle).rgb(), background.rgb());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MessageRowBubble,
    ::testing::Values(RowCase{"outboundFirst", true, true, false, RowCase::Content::shortText},
                      RowCase{"outboundFollowing", true, false, false, RowCase::Content::shortText},
                      RowCase{"inboundFirst", false, true, false, RowCase::Content::shortText},
                      RowCase{"inboundFollowing", false, false, false, RowCase::Content::shortText},
                      RowCase{"inboundUnderTheDay", false, true, true, RowCase::Content::shortText},
                      RowCase{"outboundUnderTheDay", true, true, true, RowCase::Content::longText},
                      RowCase{"inboundLong", false, false, false, RowCase::Content::longText},
                      RowCase{"outboundDocument", true, true, false, RowCase::Content::document},
                      RowCase{"inboundDocument", false, false, false, RowCase::Content::document}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

}  // namespace
