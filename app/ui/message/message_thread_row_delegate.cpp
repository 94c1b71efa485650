#include "ui/message/message_thread_row_delegate.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/list_view/row_text.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMenuRightPadding = 8;
constexpr int kMenuGap = 6;
constexpr qreal kLineHeight = 18;
constexpr qreal kTimeGap = 8;
constexpr qreal kNumberGap = 6;
constexpr qreal kBadgeHeight = 18;
constexpr qreal kBadgePadding = 5;

QFont nameFont(bool unread)
{
    return DesktopUI::font(13, unread ? 700 : 600);
}

QFont timeFont()
{
    return DesktopUI::font(11.5);
}

QFont messageFont()
{
    return DesktopUI::font(12);
}

QFont numberFont()
{
    return DesktopUI::font(11);
}

QFont badgeFont()
{
    return DesktopUI::font(11, 600);
}

QFont initialsFont()
{
    return DesktopUI::font(14, 600);
}

qreal advance(const QFont& font, const QString& text)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

QString elided(const QFont& font, const QString& text, qreal width)
{
    if (width <= 0) return {};
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

// Places a whole text (cut only when even alone it does not fit) at the
// right end of a line from `left` to `right`; answers where the rest of the
// line ends, `gap` before it.
qreal placeAtRight(const QFont& font, const QString& text, qreal left, qreal right, qreal top, qreal gap, QRectF& box,
                   QString& shown)
{
    const qreal width = std::min(advance(font, text), right - left);
    box = QRectF(right - width, top, width, kLineHeight);
    shown = elided(font, text, width);
    return std::max(left, box.left() - gap);
}

const DesktopGlyph& moreGlyph()
{
    static const DesktopGlyph glyph = DesktopGlyph::fromSvgElements(
        "<circle cx=\"5\" cy=\"12\" r=\"1.6\" fill=\"#000\" stroke=\"none\"/>"
        "<circle cx=\"12\" cy=\"12\" r=\"1.6\" fill=\"#000\" stroke=\"none\"/>"
        "<circle cx=\"19\" cy=\"12\" r=\"1.6\" fill=\"#000\" stroke=\"none\"/>");
    return glyph;
}

// The camera sign of a last message without text (a picture or a file):
// drawn, so it shows whatever fonts the system has.
const DesktopGlyph& cameraGlyph()
{
    static const DesktopGlyph glyph = DesktopGlyph::fromSvgElements(
        "<path d=\"M4 7h3l2-3h6l2 3h3a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1z\"/>"
        "<circle cx=\"12\" cy=\"13\" r=\"3.5\"/>");
    return glyph;
}

const DesktopGlyph& pinGlyph()
{
    static const DesktopGlyph glyph =
        DesktopGlyph::fromSvgElements("<path d=\"M12 17v5\"/><path d=\"M9 3h6l-1 7 4 3v2H6v-2l4-3z\"/>");
    return glyph;
}

// A disc of `diameter` in `fill`, with a light shadow below it when asked,
// drawn once per look and kept: painting an antialiased ellipse costs far
// more than drawing its picture.
QImage discImage(qreal diameter, const QColor& fill, bool shadow, qreal dpr)
{
    static QCache<QString, QImage> cache(64);
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(diameter).arg(fill.rgba()).arg(shadow).arg(dpr);
    if (const QImage* hit = cache.object(key)) return *hit;
    const int pixels = static_cast<int>(std::ceil((diameter + 2) * dpr));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        const QRectF disc(1, 1, diameter, diameter);
        if (shadow) {
            p.setBrush(QColor(0, 0, 0, 28));
            p.drawEllipse(disc.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
        }
        p.setBrush(fill);
        p.drawEllipse(disc);
    }
    image.setDevicePixelRatio(dpr);
    cache.insert(key, new QImage(image));
    return image;
}

qreal dprOf(const QPainter& p)
{
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

void paintDisc(QPainter& p, const QRectF& disc, const QColor& fill, bool shadow = false)
{
    p.drawImage(disc.topLeft() - QPointF(1, 1), discImage(disc.width(), fill, shadow, dprOf(p)));
}

// A pill: a disc at each end and the band between them.
void paintPill(QPainter& p, const QRectF& pill, const QColor& fill)
{
    const qreal d = pill.height();
    paintDisc(p, QRectF(pill.topLeft(), QSizeF(d, d)), fill);
    paintDisc(p, QRectF(pill.right() - d, pill.top(), d, d), fill);
    if (pill.width() > d) p.fillRect(QRectF(pill.left() + d / 2, pill.top(), pill.width() - d, d), fill);
}

// A loaded photo cut to a circle of `size`, kept per photo.
QImage circularPhoto(const QImage& photo, qreal size, qreal dpr)
{
    static QCache<QString, QImage> cache(64);
    const QString key = QStringLiteral("%1|%2|%3").arg(photo.cacheKey()).arg(size).arg(dpr);
    if (const QImage* hit = cache.object(key)) return *hit;
    const int pixels = static_cast<int>(std::ceil(size * dpr));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, pixels, pixels));
        p.setClipPath(circle);
        p.drawImage(QRectF(0, 0, pixels, pixels), photo);
    }
    image.setDevicePixelRatio(dpr);
    cache.insert(key, new QImage(image));
    return image;
}

}  // namespace

MessageThreadRowDelegate::MessageThreadRowDelegate(RowOf rowOf, QObject* parent)
    : PaintedRowDelegate(parent), rowOf_(std::move(rowOf))
{
}

QRect MessageThreadRowDelegate::menuButtonRect(const QRect& rect)
{
    return QRect(rect.right() + 1 - kMenuRightPadding - kMenuButtonSize,
                 rect.top() + (rect.height() - kMenuButtonSize) / 2, kMenuButtonSize, kMenuButtonSize);
}

MessageThreadRowDelegate::Layout MessageThreadRowDelegate::layout(const MessageThreadRow& row, const QRect& rect)
{
    Layout out;
    const qreal height = rect.height();
    out.avatar = QRectF(rect.left() + kSidePadding, rect.top() + (height - kAvatarSize) / 2.0, kAvatarSize, kAvatarSize);
    out.menuButton = menuButtonRect(rect);
    const qreal left = rect.left() + kSidePadding + kAvatarSize + kAvatarGap;
    const qreal right = std::max(left, qreal(out.menuButton.left() - kMenuGap));
    const qreal middle = rect.top() + height / 2.0;
    const qreal firstTop = middle - kLineHeight - 1;
    const qreal secondTop = middle + 1;

    // First line: the time at the right, the name in what is left.
    qreal nameRight = right;
    if (!row.time.isEmpty())
        nameRight = placeAtRight(timeFont(), row.time, left, right, firstTop, kTimeGap, out.time, out.shownTime);
    out.name = QRectF(left, firstTop, nameRight - left, kLineHeight);
    out.shownName = elided(nameFont(row.unread), row.name, out.name.width());

    // Second line: the pill at the right, the business number before it, the
    // message in what is left.
    qreal textRight = right;
    if (row.unreadBadge) {
        const qreal width = std::max(kBadgeHeight, advance(badgeFont(), *row.unreadBadge) + 2 * kBadgePadding);
        out.badge = QRectF(right - width, secondTop + (kLineHeight - kBadgeHeight) / 2, width, kBadgeHeight);
        textRight = std::max(left, out.badge.left() - kNumberGap);
    }
    if (!row.businessNumber.isEmpty())
        textRight = placeAtRight(numberFont(), row.businessNumber, left, textRight, secondTop, kNumberGap,
                                 out.businessNumber, out.shownBusinessNumber);
    out.lastMessage = QRectF(left, secondTop, textRight - left, kLineHeight);
    out.shownLastMessage = elided(messageFont(), row.lastMessage, out.lastMessage.width());
    return out;
}

bool MessageThreadRowDelegate::isSelected(const MessageThreadRow& row) const
{
    return row.id && selectedId_ && *row.id == *selectedId_;
}

QList<RowButton> MessageThreadRowDelegate::buttons(const QModelIndex& index, const QRect& rect,
                                                   const QWidget* view) const
{
    const auto* list = qobject_cast<const RowListView*>(view);
    if (!index.isValid() || !list) return {};
    const RowState state = list->rowState(index.row());
    if (!state.hovered && !state.pressed) return {};
    RowButton button;
    button.id = kMenuButton;
    button.rect = menuButtonRect(rect);
    button.glyph = moreGlyph();
    return {button};
}

void MessageThreadRowDelegate::paintAvatar(QPainter& p, const QRectF& box, const MessageThreadRow& row,
                                           const QWidget* view) const
{
    const auto& c = QuorvixColorsX::colors(view);
    paintDisc(p, box, DesktopUI::alpha(c.primary, 10));
    if (!row.photo.isEmpty()) {
        const QImage photo = photoOf_ ? photoOf_(row.photo) : QImage();
        if (!photo.isNull()) {
            p.drawImage(box.topLeft(), circularPhoto(photo, box.width(), dprOf(p)));
        } else {
            DesktopGlyph::person().paint(p, QRectF(box.center() - QPointF(12, 12), QSizeF(24, 24)), Qt::white);
        }
    } else if (!row.initials.isEmpty()) {
        p.setFont(initialsFont());
        p.setPen(c.primary);
        p.drawText(box, Qt::AlignCenter, row.initials);
    } else {
        DesktopGlyph::person().paint(p, QRectF(box.center() - QPointF(10, 10), QSizeF(20, 20)), c.primary);
    }

    if (row.pinned) {
        const QRectF disc(box.left() - 3, box.top() - 3, 17, 17);
        paintDisc(p, disc, c.cardBackground, true);
        pinGlyph().paint(p, QRectF(disc.center() - QPointF(6, 6), QSizeF(12, 12)), c.primary);
    }
    const QRectF disc(box.right() - 15, box.bottom() - 15, 20, 20);
    paintDisc(p, disc, c.cardBackground, true);
    MessageChannelIcon::paint(p, QRectF(disc.center() - QPointF(7, 7), QSizeF(14, 14)), row.channel, view);
}

void MessageThreadRowDelegate::paintRow(QPainter& p, const QRect& rect, const QModelIndex& index, const RowState&,
                                        const QWidget* view) const
{
    if (!rowOf_ || !index.isValid()) return;
    const MessageThreadRow row = rowOf_(index.row());
    const auto& c = QuorvixColorsX::colors(view);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    if (isSelected(row)) {
        p.setPen(Qt::NoPen);
        p.setBrush(DesktopUI::alpha(c.primary, 8));
        p.drawRoundedRect(QRectF(rect).adjusted(4, 2, -4, -2), 8, 8);
    }

    const Layout l = layout(row, rect);
    paintAvatar(p, l.avatar, row, view);

    RowText::paintHighlighted(p, l.name, row.name, search_, nameFont(row.unread), c.textPrimary, c.warning);
    RowText::paintFitted(p, l.time, l.shownTime, timeFont(), row.unread ? c.badge : c.textSecondary, Qt::AlignRight);
    if (row.withoutText) {
        const qreal size = std::min<qreal>(14, l.lastMessage.width());
        cameraGlyph().paint(p, QRectF(l.lastMessage.left(), l.lastMessage.center().y() - 7, size, 14), c.textSecondary);
    } else {
        RowText::paintFitted(p, l.lastMessage, l.shownLastMessage, messageFont(), c.textSecondary);
    }
    RowText::paintFitted(p, l.businessNumber, l.shownBusinessNumber, numberFont(), c.textTertiary);
    if (row.unreadBadge) {
        paintPill(p, l.badge, c.badge);
        if (!row.unreadBadge->isEmpty()) {
            p.setFont(badgeFont());
            p.setPen(Qt::white);
            p.drawText(l.badge, Qt::AlignCenter, *row.unreadBadge);
        }
    }
}
