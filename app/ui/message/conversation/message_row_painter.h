#pragma once

#include "ui/message/conversation/message_item.h"
#include "ui/message/conversation/parsed_text_layout.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class QWidget;

// Where the parts of one conversation row lie, in the row's own
// coordinates (x from the list's left edge, y from the row's top).
struct MessageRowGeometry {
    int width = -1;
    int height = 0;
    QRect chip;
    // The painted bubble (its tail allowance left out).
    QRect bubble;
    QRect reply;
    // The attachments of the message answered: square tiles in rows inside
    // the reply preview.
    QList<QRect> replyMedias;
    QRect link;
    QList<QRect> medias;
    QRect text;
    // The styled text, laid out at the bubble's inner width (shared by the
    // copies of a measure).
    std::shared_ptr<ParsedTextLayout> textLayout;
    QRect username;
    QRect footer;
    // "Not Delivered" (with why) or "Scheduled": one line cut to the
    // bubble's width, or every line of it when `wholeNotice`.
    QRect notice;
    bool wholeNotice = false;
    QRect sideIcon;
};

// Measures and paints one MessageItem: the day chip, the bubble (outbound at
// the right in the primary-soft colour, inbound at the left; placed as
// BubbleSpecialOne places its bubble and painted by SpecialChatBubbleOne,
// the channel icon beside it), its reply and
// link previews, attachment tiles, the text (its addresses, numbers and
// mentions styled, see ParsedTextLayout), the sender name,
// the time with the delivery status, and "Not Delivered" or "Scheduled".
class MessageRowPainter {
public:
    // The selection card's distance from the list's side.
    static constexpr int kSideMargin = 12;
    static constexpr int kMediaWidth = 200;
    static constexpr int kMediaHeight = 60;
    // The side of a tile of an answered message's attachment, and the gap
    // between two.
    static constexpr int kReplyTile = 60;
    static constexpr int kReplyGap = 6;

    // A message without attachments, link or reply: its bubble fits its
    // text, up to 78 % of the row.
    static bool isTextOnly(const Message& message);
    // `wholeNotice`: the line under the time is laid out whole, over as many
    // lines as it needs (the selected message shows why it was not sent).
    static MessageRowGeometry measure(const MessageItem& item, int width, const QWidget* context,
                                      bool wholeNotice = false);
    // The text under the time ("Not Delivered" with the reason the user's
    // message could not be sent, or "Scheduled"); empty for none.
    static QString noticeOf(const MessageItem& item);
    // A single attachment of this kind keeps a 200 x 200 square in its row
    // (a picture, shown there once downloaded); others keep 200 x 60.
    static bool keepsPictureRoom(const Media& media);
    // Paints the row whose top is at `top`. Without `paintMedias` the
    // attachments' places are left to live tiles (MessageMediaTiles);
    // otherwise each is painted as a tile with its file name.
    static void paint(QPainter& painter, const MessageItem& item, const MessageRowGeometry& geometry, int top,
                      const QWidget* context, bool paintMedias = true);

    // The styled piece under `pos` (row coordinates) and its kind and text;
    // false when the point is on no tappable piece.
    static bool tappableAt(const MessageRowGeometry& geometry, const QPoint& pos, ParsedTextSpan& span);

    // The text of a bubble: wrapped at word boundaries (or anywhere in a
    // word too long for a line), cut with "…" after `maxLines` (0: no cut).
    static QSize textSize(const QString& text, const QFont& font, int width, int maxLines = 0);
    static void drawText(QPainter& painter, const QString& text, const QFont& font, const QRect& box,
                         const QColor& color, int maxLines = 0, Qt::Alignment alignment = Qt::AlignLeft);

    static QFont textFont();
};
