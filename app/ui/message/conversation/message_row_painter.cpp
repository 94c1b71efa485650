/*
 * Lays out and draws one message row in two steps that must agree. measure stacks the parts from
 * the top of the bubble's content, then moves them to where the bubble stands and gives a
 * rectangle for each, relative to the row's top. paint draws the item into those rectangles, and
 * tappableAt looks up clicks in the same text layout. Fonts, paddings and line limits therefore
 * appear in both steps, and a change to one needs the same change in the other. A null rectangle
 * marks a part the row does not have.
 */
#include "ui/message/conversation/message_row_painter.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/kit_font.h"
#include "ui/media_manager/media_widget.h"
#include "ui/message/conversation/conversation_glyphs.h"
#include "ui/message/conversation/sms_parsed_text_widget.h"
#include "ui/message/conversation/chat_bubble.h"
#include "ui/message/conversation/chat_bubble_shape.h"
#include "ui/message/message_channel_icon.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int kSideIcon = 14;
constexpr int kChipSpacing = 15;
// This and kNoticeIcon are used twice: measure reserves the room and paint fills it.
constexpr int kStatusIcon = 18;
constexpr int kNoticeIcon = 14;

// Looked up on each call, so a label follows the strings in force at that moment. stringsBase must
// point to an object before a notice is asked for.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// measure and paint both take their fonts from these functions; a different font in one of them
// would cut or misplace the text.
QFont chipFont()
{
    return KitFont::font(14, 700);
}
QFont smallBold()
{
    return KitFont::font(12, 700);
}
QFont replyTextFont()
{
    return KitFont::font(13);
}
QFont timeFont()
{
    return KitFont::font(11);
}
QFont noticeFont()
{
    return KitFont::font(10);
}

// The lines of `text` in `width`; `cut` is set when lines were left out.
QList<QTextLine> layoutLines(QTextLayout& layout, int width, int maxLines, bool& cut)
{
    QTextOption option;
    // A word longer than the line, such as a web address, is broken inside, so it does not run
    // past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    QList<QTextLine> lines;
    cut = false;
    qreal y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // One line more than allowed is created just to learn that text remains; it is not added
        // to the result. A maxLines of 0 sets no limit. The returned lines belong to the layout
        // and are valid only while it lives.
        if (maxLines > 0 && lines.size() == maxLines) {
            cut = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.append(line);
    }
    layout.endLayout();
    return lines;
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The status icon of an outbound message and its colour.
bool statusIcon(const QString& status, DesktopGlyph& glyph, QColor& color, const QuorvixColors& c)
{
    // The comparisons are exact, including case. "send" counts as "sent", and "read" differs from
    // "delivered" only in colour.
    if (status == QLatin1String("read")) {
        glyph = ConversationGlyphs::doubleTick();
        color = QColor(0x2196F3);
    } else if (status == QLatin1String("delivered")) {
        glyph = ConversationGlyphs::doubleTick();
        color = c.textSecondary;
    } else if (status == QLatin1String("sent") || status == QLatin1String("send")) {
        glyph = ConversationGlyphs::tick();
        color = c.textSecondary;
    } else if (status == QLatin1String("failed") || status == QLatin1String("deleted")) {
        glyph = ConversationGlyphs::errorMark();
        color = QColor(0xE53935);
    } else if (status == QLatin1String("edited")) {
        glyph = ConversationGlyphs::pencil();
        color = QColor(0xFB8C00);
    } else if (status == QLatin1String("reply")) {
        glyph = ConversationGlyphs::replyArrow();
        color = QColor(0x43A047);
    } else if (status == QLatin1String("local_sending")) {
        glyph = ConversationGlyphs::upload();
        color = QColor(0x43A047);
    } else {
        // Glyph and colour are left untouched and the caller draws no icon. Status "3" ends here
        // too; it is shown by the notice instead.
        return false;
    }
    return true;
}

QString mediaLabel(const Media& media)
{
    // The part after the last slash: "files/pic.png" gives "pic.png". An address ending in a slash
    // gives an empty name, and the attachment's type is shown.
    const QString name = QFileInfo(media.url).fileName();
    return name.isEmpty() ? media.type : name;
}

}  // namespace

// The order sets the precedence: an error text wins over status "3", and both win over a scheduled
// message. An empty result means no notice, and measure then reserves no room for one.
QString MessageRowPainter::noticeOf(const MessageItem& item)
{
    if (!item.sendError.isEmpty()) return strings().notDelivery() + QStringLiteral(": ") + item.sendError;
    if (item.message.status == QLatin1String("3")) return strings().notDelivery();
    if (item.message.scheduled) return strings().scheduled();
    return QString();
}

QFont MessageRowPainter::textFont()
{
    return KitFont::font(14);
}

// Decides in measure whether a single attachment gets a square or the lower tile; the kind comes
// from the media's type alone.
bool MessageRowPainter::keepsPictureRoom(const Media& media)
{
    return MediaWidget::kindOf(media.type) == MediaWidget::Kind::image;
}

bool MessageRowPainter::isTextOnly(const Message& message)
{
    return (!message.medias || message.medias->isEmpty()) && !message.mPermalinkUrl && !message.messageReply;
}

QSize MessageRowPainter::textSize(const QString& text, const QFont& font, int width, int maxLines)
{
    // The width can be negative here: at the smallest inner width of 20, measure asks for a link
    // text 20 - 14 - 22 = -16 wide. The zero height makes it fall back on the height of the link
    // icon.
    if (text.isEmpty() || width <= 0) return {0, 0};
    QTextLayout layout(text, font);
    bool cut = false;
    const QList<QTextLine> lines = layoutLines(layout, width, maxLines, cut);
    qreal w = 0, h = 0;
    for (const QTextLine& line : lines) {
        w = std::max(w, line.naturalTextWidth());
        h += line.height();
    }
    // Rounded up, as a width of 40.2 cut to 40 could wrap the text once more when it is drawn. The
    // width asked for stays the upper limit.
    return {std::min(width, int(std::ceil(w))), int(std::ceil(h))};
}

// Uses the left, right and top edges of `box` but not its height: the number of lines is limited
// by maxLines alone, with 0 for no limit.
void MessageRowPainter::drawText(QPainter& painter, const QString& text, const QFont& font, const QRect& box,
                                 const QColor& color, int maxLines, Qt::Alignment alignment)
{
    if (text.isEmpty()) return;
    QTextLayout layout(text, font);
    bool cut = false;
    const QList<QTextLine> lines = layoutLines(layout, box.width(), maxLines, cut);
    painter.save();
    painter.setPen(color);
    painter.setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines.at(i);
        const bool last = i == lines.size() - 1;
        qreal x = box.left();
        // QRect::right() is the last pixel inside the box, so 1 is added to get its edge.
        if (alignment & Qt::AlignRight) x = box.right() + 1 - line.naturalTextWidth();
        if (last && cut) {
            const QFontMetrics metrics(font);
            // The last visible line takes all the remaining text, with line breaks turned into
            // spaces. The added ellipsis shows the cut even when the rest is short enough to fit,
            // as with "two" and "three" on separate lines, which become "two three…".
            const QString rest = text.mid(line.textStart());
            const QString shown = metrics.elidedText(rest.simplified() + QStringLiteral("…"), Qt::ElideRight, box.width());
            painter.drawText(QPointF(box.left(), box.top() + line.y() + line.ascent()), shown);
        } else {
            // A line adds its own y to the position given; the cut line above is drawn as plain
            // text and needs its y and ascent added by hand to reach the baseline.
            line.draw(&painter, QPointF(x, box.top()));
        }
    }
    painter.restore();
}

// `pos` is relative to the row's top, like the rectangles, and the layout is asked relative to the
// text box. `span` is written only when the result is true. A row without text has no layout and
// gives false.
bool MessageRowPainter::tappableAt(const MessageRowGeometry& g, const QPoint& pos, ParsedTextSpan& span)
{
    if (!g.textLayout || !g.text.contains(pos)) return false;
    const int index = g.textLayout->spanAt(QPointF(pos - g.text.topLeft()));
    if (index < 0 || g.textLayout->spans().at(index).style != ParsedTextSpan::Style::tappable) return false;
    span = g.textLayout->spans().at(index);
    return true;
}

// `context` supplies the colours and the wording of dates and times. `wholeNotice` lets the notice
// take as many lines as it needs instead of one; the choice is stored in the geometry so that
// paint follows it.
MessageRowGeometry MessageRowPainter::measure(const MessageItem& item, int width, const QWidget* context,
                                              bool wholeNotice)
{
    const Message& m = item.message;
    MessageRowGeometry g;
    g.width = width;
    // The day chip stands 15 px clear of the rows above and below it.
    int top = 0;
    // With a font height of 17 the chip is 25 high and the message starts at 15 + 25 + 15 = 55.
    // Without a chip it starts at 0.
    if (item.showDateHeader) {
        const QFontMetrics metrics(chipFont());
        const int chipW = metrics.horizontalAdvance(item.dateLabel(context)) + 20;
        const int chipH = metrics.height() + 8;
        g.chip = QRect((width - chipW) / 2, kChipSpacing, chipW, chipH);
        top = kChipSpacing + chipH + kChipSpacing;
    }

    // The bubble's content is at most 78 % of the row wide for a text alone,
    // else as wide as an attachment tile; the bubble's margins and the
    // channel icon beside it lie outside that limit.
    const bool textOnly = isTextOnly(m);
    const int room = width - kSideIcon - BubbleSpecialOne::kGap - BubbleSpecialOne::kMargin - BubbleSpecialOne::kTailMargin;
    const qreal limit = BubbleSpecialOne::maxContentWidth(width, textOnly ? std::nullopt : std::optional<int>(kMediaWidth), width);
    // The smaller of the free room and the limit, but at least 20, so that a list not yet given a
    // width still has usable cells and lines.
    const int inner = std::max(20, std::min(room, int(std::floor(limit))));

    // The parts, from the bubble's inner top-left.
    int cy = 0;
    int contentW = 0;
    if (m.messageReply) {
        const Message& r = *m.messageReply;
        int h = 8;
        // n tiles have n - 1 gaps between them, so one gap is added to the room before dividing by
        // tile plus gap. The 14 is 10 px of padding on the left and 4 on the right, and at least
        // one tile goes on a line.
        if (r.medias && !r.medias->isEmpty()) {
            // Each attachment as a tile of its own, as many to a line as fit.
            const int perLine = std::max(1, (inner - 14 + kReplyGap) / (kReplyTile + kReplyGap));
            for (qsizetype i = 0; i < r.medias->size(); ++i) {
                const int line = int(i / perLine), col = int(i % perLine);
                g.replyMedias.append(QRect(10 + col * (kReplyTile + kReplyGap), cy + h + line * (kReplyTile + kReplyGap),
                                           kReplyTile, kReplyTile));
            }
            // Rounds up: 5 attachments at 3 a line make (5 + 2) / 3 = 2 lines.
            const int lines = int((r.medias->size() + perLine - 1) / perLine);
            h += lines * kReplyTile + (lines - 1) * kReplyGap + 4;
        }
        // `h` grows by the same amounts as `y` in paint: 8 at the top, 4 after the tiles, 2 after
        // the name. The text is limited to two lines in both places.
        if (hasText(r.username)) h += QFontMetrics(smallBold()).height() + 2;
        if (hasText(r.messageText)) h += textSize(*r.messageText, replyTextFont(), inner - 14, 2).height();
        h += 8;
        g.reply = QRect(0, cy, inner, h);
        cy += h + 6;
        // A reply widens the content to the full inner width, so paint wraps its text in the same
        // inner - 14 it was measured with.
        contentW = inner;
    }
    if (m.mPermalinkUrl && !m.mPermalinkUrl->isEmpty()) {
        // The 14 + 22 equal the 32 px left and 4 px right that paint keeps free around the text.
        // The 16 is the least height, that of the icon, and the other 16 is the padding above and
        // below.
        const int h = std::max(16, textSize(*m.mPermalinkUrl, replyTextFont(), inner - 14 - 22, 2).height()) + 16;
        g.link = QRect(0, cy, inner, h);
        cy += h + 6;
        contentW = inner;
    }
    if (m.medias && !m.medias->isEmpty()) {
        if (m.medias->size() == 1) {
            // A picture's square is kept from the start, so the row does not
            // grow when it arrives.
            const int h = keepsPictureRoom(m.medias->first()) ? std::min(inner, kMediaWidth) : kMediaHeight;
            g.medias.append(QRect(0, cy, std::min(inner, kMediaWidth), h));
            cy += h + 6;
        } else {
            // Two square columns with 8 px between them: an inner width of 200 gives cells of 96.
            // Three attachments fill two rows, the second half empty, and take 2 * 96 + 8 + 6 =
            // 206 px.
            const int cell = (inner - 8) / 2;
            for (qsizetype i = 0; i < m.medias->size(); ++i) {
                const int row = int(i / 2), col = int(i % 2);
                g.medias.append(QRect(col * (cell + 8), cy + row * (cell + 8), cell, cell));
            }
            const int rows = int((m.medias->size() + 1) / 2);
            cy += rows * cell + (rows - 1) * 8 + 6;
        }
        contentW = inner;
    }
    // A missing text is treated as an empty one. textLayout then stays null, which paint and
    // tappableAt check before using it.
    const QString text = m.messageText.value_or(QString());
    QSize textBox(0, 0);
    if (!text.isEmpty()) {
        const QuorvixColors& c = QuorvixColorsX::colors(context);
        // The layout is kept in the geometry so that painting and clicks use the very line breaks
        // measured here. Its colours are fixed at this point too, so a change of theme calls for a
        // new measure.
        g.textLayout = std::make_shared<ParsedTextLayout>();
        g.textLayout->setSpans(ParsedTextSpan::fromEntities(text, SmsParsedTextWidget::detectEntities(text)));
        g.textLayout->setColors({c.textPrimary, c.textHeading, c.primary});
        g.textLayout->layoutAt(inner);
        textBox = QSize(std::min(inner, int(std::ceil(g.textLayout->naturalWidth()))),
                        int(std::ceil(g.textLayout->height())));
    }
    g.text = QRect(0, cy, textBox.width(), textBox.height());
    cy += textBox.height();
    contentW = std::max(contentW, textBox.width());
    // This gap is added with or without a text above it.
    cy += 10;
    if (hasText(m.username)) {
        const QFontMetrics metrics(smallBold());
        // A name wider than the bubble gets the inner width, and paint shortens it to that.
        const int w = std::min(inner, metrics.horizontalAdvance(*m.username));
        g.username = QRect(0, cy, w, metrics.height());
        cy += metrics.height() + 2;
        contentW = std::max(contentW, w);
    }
    // The time, with the status icon of an outbound message beside it.
    const QFontMetrics timeMetrics(timeFont());
    const QString time = desktopMessageTime(context, m.clientDate);
    int footerW = timeMetrics.horizontalAdvance(time);
    // The icon's room is reserved for each outbound message, even when its status has no icon, so
    // a status that arrives later does not change the width.
    if (item.isSender()) footerW += 4 + kStatusIcon;
    const int footerH = std::max(timeMetrics.height(), item.isSender() ? kStatusIcon : 0);
    g.footer = QRect(0, cy, footerW, footerH);
    cy += footerH;
    contentW = std::max(contentW, footerW);
    // One label decides both whether there is a notice and how wide it is; paint asks noticeOf
    // again and expects the same answer.
    if (const QString label = noticeOf(item); !label.isEmpty()) {
        const QFontMetrics metrics(noticeFont());
        // The icon and a gap of 4 come before the text: a label 120 px wide needs 14 + 4 + 120 =
        // 138, cut to the inner width.
        const int w = std::min(inner, kNoticeIcon + 4 + metrics.horizontalAdvance(label));
        int h = std::max(kNoticeIcon, metrics.height());
        if (wholeNotice) {
            g.wholeNotice = true;
            // Wrapped in the width left beside the icon, the same width paint gives the text when
            // it draws all its lines.
            h = std::max(h, textSize(label, noticeFont(), w - kNoticeIcon - 4).height());
        }
        g.notice = QRect(0, cy + 2, w, h);
        cy += g.notice.height() + 2;
        contentW = std::max(contentW, w);
    }
    // At least 24 px, but the inner width has the last word: at an inner width of 20 the content
    // is 20.
    contentW = std::min(std::max(contentW, 24), inner);
    // Where the bubble, its content and the channel icon go: as the chat
    // bubble places them.
    const BubbleSpecialOne::Geometry placed = BubbleSpecialOne::arrange(
        item.isSender(), item.startsGroup, width, QSize(contentW, cy), QSize(kSideIcon, kSideIcon));
    g.bubble = SpecialChatBubbleOne::bubbleRect(QRectF(placed.bubble), item.isSender()).toRect().translated(0, top);
    // Up to here the parts were counted from the content's own corner; adding `origin` once makes
    // them relative to the row, below any day chip. A part moved twice or left out would be drawn
    // away from its bubble.
    const QPoint origin = placed.content.topLeft() + QPoint(0, top);
    const auto place = [&](QRect& r) {
        if (!r.isNull()) r.translate(origin);
    };
    place(g.reply);
    for (QRect& r : g.replyMedias) r.translate(origin);
    place(g.link);
    for (QRect& r : g.medias) r.translate(origin);
    g.text.translate(origin);
    // Right-aligned parts.
    const int right = origin.x() + contentW;
    // These parts keep their y but get a new x, counted back from the content's right edge: with
    // the content starting at 30 and 200 wide, a part 60 wide begins at 170. This has to wait
    // until contentW is final.
    if (!g.username.isNull()) g.username = QRect(right - g.username.width(), origin.y() + g.username.y(), g.username.width(), g.username.height());
    g.footer = QRect(right - g.footer.width(), origin.y() + g.footer.y(), g.footer.width(), g.footer.height());
    if (!g.notice.isNull()) g.notice = QRect(right - g.notice.width(), origin.y() + g.notice.y(), g.notice.width(), g.notice.height());
    if (!g.reply.isNull()) g.reply.setWidth(contentW);
    if (!g.link.isNull()) g.link.setWidth(contentW);
    g.sideIcon = placed.side.translated(0, top);
    // Includes the room of the day chip, so the list can stack rows by this height alone.
    g.height = top + placed.height;
    return g;
}

// `g` must have been measured from this same item: texts are read from the item but their places
// come from `g`. `top` is the row's place in the painter's coordinates, and paintMedias is false
// when live tiles cover the attachments.
void MessageRowPainter::paint(QPainter& p, const MessageItem& item, const MessageRowGeometry& g, int top,
                              const QWidget* context, bool paintMedias)
{
    const QuorvixColors& c = QuorvixColorsX::colors(context);
    const Message& m = item.message;
    p.save();
    p.translate(0, top);
    p.setRenderHint(QPainter::Antialiasing);

    if (!g.chip.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.cardBackground);
        p.drawRoundedRect(QRectF(g.chip), 6, 6);
        p.setPen(c.textTertiary);
        p.setFont(chipFont());
        p.drawText(g.chip, Qt::AlignCenter, item.dateLabel(context));
    }

    // The bubble, its square corner on its own side when it starts a run.
    {
        const QRectF b(g.bubble);
        const qreal tail = SpecialChatBubbleOne::kTailAllowance;
        // The shape is painted into the bubble's rectangle widened by the tail allowance, on the
        // right for an outbound message and on the left for the others.
        const QRectF area = item.isSender() ? b.adjusted(0, 0, tail, 0) : b.adjusted(-tail, 0, 0, 0);
        SpecialChatBubbleOne(item.isSender() ? c.primarySoft : c.surfaceAlt, item.isSender(), item.startsGroup)
            .paint(p, area);
    }

    // The channel of the message beside the bubble.
    const QString provider = m.channel && !m.channel->isEmpty() ? *m.channel : m.provider.value_or(QString());
    // An absent or empty channel falls back on the provider; with neither, kindFor gets an empty
    // string.
    MessageChannelIcon::paint(p, QRectF(g.sideIcon), MessageChannelIcon::kindFor(provider), context);

    const auto previewBox = [&](const QRect& r, const QColor& border) {
        QPainterPath box;
        box.addRoundedRect(QRectF(r), 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(c.fieldBackground);
        p.drawPath(box);
        p.save();
        // The clip makes the 3 px strip follow the rounded corners. It is lifted again at once, or
        // it would cut what is drawn afterwards.
        p.setClipPath(box);
        p.fillRect(QRect(r.left(), r.top(), 3, r.height()), border);
        p.restore();
    };
    const auto mediaTile = [&](const QRect& r, const Media& media) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.fieldBackground);
        p.drawRoundedRect(QRectF(r), 8, 8);
        // Shrinks in a low tile to leave 4 px above and below: a tile 24 px high gets an icon of
        // 16.
        const int icon = std::min(20, r.height() - 8);
        ConversationGlyphs::file().paint(p, QRectF(r.left() + 8, r.center().y() - icon / 2.0, icon, icon), c.primary);
        // The label gets one line for each 16 px of height inside the padding, and at least one: a
        // tile 60 px high allows (60 - 12) / 16 = 3.
        drawText(p, mediaLabel(media), KitFont::font(12), QRect(r.left() + 12 + icon, r.top() + 6, r.width() - 18 - icon, r.height() - 12),
                 c.textSecondary, std::max(1, (r.height() - 12) / 16));
    };

    if (!g.reply.isNull() && m.messageReply) {
        const Message& r = *m.messageReply;
        previewBox(g.reply, c.primary);
        // Follows the steps measure used for the height of this box, so each part lands in the
        // room kept for it.
        int y = g.reply.top() + 8;
        const int x = g.reply.left() + 10;
        const int w = g.reply.width() - 14;
        if (r.medias && !r.medias->isEmpty()) {
            if (paintMedias) {
                // Too small for a name: the box and the file glyph.
                for (const QRect& cell : g.replyMedias) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(c.fieldBackground);
                    p.drawRoundedRect(QRectF(cell), 8, 8);
                    ConversationGlyphs::file().paint(p, QRectF(QPointF(cell.center()) - QPointF(10, 10), QSizeF(20, 20)),
                                                     c.primary);
                }
            }
            // Done even when the tiles are not painted here, since live ones fill the same cells.
            // The last cell lies in the lowest line, and the 1 leads from its last pixel to the
            // edge below it.
            if (!g.replyMedias.isEmpty()) y = g.replyMedias.last().bottom() + 1 + 4;
        }
        if (hasText(r.username)) {
            const QFontMetrics metrics(smallBold());
            p.setPen(c.primary);
            p.setFont(smallBold());
            p.drawText(QRect(x, y, w, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(*r.username, Qt::ElideRight, w));
            y += metrics.height() + 2;
        }
        // The two lines match the limit used when measuring; more would run over the bottom of the
        // box.
        if (hasText(r.messageText)) drawText(p, *r.messageText, replyTextFont(), QRect(x, y, w, g.reply.bottom() - y), c.textSecondary, 2);
    }
    if (!g.link.isNull() && m.mPermalinkUrl) {
        previewBox(g.link, c.highlight);
        ConversationGlyphs::link().paint(p, QRectF(g.link.left() + 10, g.link.top() + 8, 16, 16), c.highlight);
        // The text starts after 10 px of padding, the 16 px icon and 6 px of space.
        drawText(p, *m.mPermalinkUrl, replyTextFont(),
                 QRect(g.link.left() + 32, g.link.top() + 8, g.link.width() - 36, g.link.height() - 16), c.highlight, 2);
    }
    if (m.medias && paintMedias) {
        // Stops at the shorter of the two lists, so neither a cell without an attachment nor an
        // attachment without a cell is touched.
        for (qsizetype i = 0; i < g.medias.size() && i < m.medias->size(); ++i) mediaTile(g.medias.at(i), m.medias->at(i));
    }
    // The overlay blanks the text while its own selectable copy stands there.
    if (g.textLayout && hasText(m.messageText)) g.textLayout->draw(p, QPointF(g.text.topLeft()));
    if (!g.username.isNull()) {
        const QFontMetrics metrics(smallBold());
        // Shortened to the measured width, which is below the name's own width only where the
        // bubble limited it.
        p.setPen(c.primary);
        p.setFont(smallBold());
        p.drawText(g.username, Qt::AlignRight | Qt::AlignVCenter,
                   metrics.elidedText(m.username.value_or(QString()), Qt::ElideRight, g.username.width()));
    }
    // Time and status.
    {
        QRect timeBox = g.footer;
        if (item.isSender()) {
            DesktopGlyph glyph;
            QColor color;
            if (statusIcon(m.status.value_or(QString()), glyph, color, c))
                glyph.paint(p, QRectF(g.footer.right() + 1 - kStatusIcon, g.footer.top(), kStatusIcon, kStatusIcon), color);
            // Gives back the 4 + 18 px that measure added: a footer 82 px wide leaves 60 for the
            // time. This happens without an icon too, so the time keeps its place when one
            // appears.
            timeBox.setRight(g.footer.right() - kStatusIcon - 4);
        }
        p.setPen(c.textTertiary);
        p.setFont(timeFont());
        p.drawText(timeBox, Qt::AlignRight | Qt::AlignVCenter, desktopMessageTime(context, m.clientDate));
    }
    if (!g.notice.isNull()) {
        // Agrees with the precedence in noticeOf: an error text or status "3" gets the error
        // colour and mark, and what remains is a scheduled message with the clock.
        const bool failed = m.status == QLatin1String("3") || !item.sendError.isEmpty();
        const QColor color = failed ? c.error : c.warning;
        const DesktopGlyph glyph = failed ? ConversationGlyphs::errorMark() : ConversationGlyphs::clock();
        const QString label = noticeOf(item);
        const QFontMetrics metrics(noticeFont());
        // Skips the icon and its gap, leaving the text the width measure counted for it.
        const QRect box = g.notice.adjusted(kNoticeIcon + 4, 0, 0, 0);
        if (g.wholeNotice) {
            // Every line, the icon beside the first.
            const qreal iconTop = g.notice.top() + (metrics.height() - kNoticeIcon) / 2.0;
            glyph.paint(p, QRectF(g.notice.left(), iconTop, kNoticeIcon, kNoticeIcon), color);
            drawText(p, label, noticeFont(), box, color);
        } else {
            glyph.paint(p, QRectF(g.notice.left(), g.notice.center().y() - kNoticeIcon / 2.0, kNoticeIcon, kNoticeIcon),
                        color);
            // A label the bubble did not limit has a box as wide as the text itself, so the
            // comparison below leaves it whole.
            p.setPen(color);
            p.setFont(noticeFont());
            // Cut only where the bubble's width cut the line when it was measured.
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                       metrics.horizontalAdvance(label) > box.width()
                           ? metrics.elidedText(label, Qt::ElideRight, box.width())
                           : label);
        }
    }
    p.restore();
}
