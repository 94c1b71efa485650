/*
 * Measures and paints the list's rows from the model's roles, with sizes and colours from the
 * look. The row kind decides the path: section titles and the no-match line are plain text and
 * return early, while usage and extension rows share one layout. That layout goes from the outside
 * in: background, icon at the left, trailing text at the right, then title and subtitle in what
 * remains. `sizeHint` and `paint` have to agree on fonts and spacing.
 */
#include "ui/call/transfer/transfer_row_delegate.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/transfer/transfer_list_model.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kSidePadding = 14;

TransferListModel::Kind kindOf(const QModelIndex& index)
{
    // An index without this role gives 0, which is `Kind::section`, the first enumerator.
    return static_cast<TransferListModel::Kind>(index.data(TransferListModel::KindRole).toInt());
}

}  // namespace

TransferRowDelegate::TransferRowDelegate(TransferPickerLook look, QObject* parent)
    : QStyledItemDelegate(parent), look_(look)
{
}

QSize TransferRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width();
    switch (kindOf(index)) {
    case TransferListModel::Kind::section: {
        const QFontMetricsF m(KitFont::font(look_.sectionSize, 700));
        // Space above, text height rounded up and 6 px below: 12 + 14 + 6 = 32 for a font 13.2 px
        // high.
        return {width, look_.sectionSpaceAbove + static_cast<int>(std::ceil(m.height())) + 6};
    }
    case TransferListModel::Kind::noMatches:
        return {width, 36};
    case TransferListModel::Kind::usage:
    case TransferListModel::Kind::extension:
        // Both kinds take the fixed row height below. Having no default case lets the compiler
        // warn when a new kind is not handled.
        break;
    }
    return {width, look_.rowMinHeight};
}

void TransferRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QuorvixColors& c = QuorvixColorsX::colors(option.widget);
    const QRectF r = option.rect;
    // The painter is shared with the other rows, so each way out of this method must restore it.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const TransferListModel::Kind kind = kindOf(index);
    const QString title = index.data(Qt::DisplayRole).toString();

    if (kind == TransferListModel::Kind::section) {
        QFont f = KitFont::font(look_.sectionSize, 700);
        // The spacing changes only the width of the text, so `sizeHint` can measure the height
        // without it.
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        p->setFont(f);
        p->setPen(look_.muted(c));
        // The text is aligned to the top below the space above it, which leaves the remaining 6 px
        // under it.
        p->drawText(r.adjusted(kSidePadding, look_.sectionSpaceAbove, -kSidePadding, 0), Qt::AlignLeft | Qt::AlignTop,
                    title);
        p->restore();
        return;
    }
    if (kind == TransferListModel::Kind::noMatches) {
        p->setFont(KitFont::font(look_.rowTitleSize));
        p->setPen(look_.muted(c));
        p->drawText(r.adjusted(kSidePadding, 0, -kSidePadding, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        p->restore();
        return;
    }

    const QColor accent = look_.accent(c);
    // A highlighted row keeps its tint under the mouse; the fainter hover tint applies to the
    // others.
    if (index.data(TransferListModel::HighlightRole).toBool()) p->fillRect(r, withOpacity(accent, look_.highlightPercent));
    else if (option.state & QStyle::State_MouseOver) p->fillRect(r, withOpacity(accent, 4));

    // The round icon.
    const qreal circle = look_.iconCircle;
    const QRectF circleRect(r.left() + kSidePadding, r.center().y() - circle / 2, circle, circle);
    p->setPen(Qt::NoPen);
    p->setBrush(withOpacity(accent, look_.iconCirclePercent));
    p->drawEllipse(circleRect);
    const qreal icon = look_.iconSize;
    const DesktopGlyph glyph =
        index.data(TransferListModel::IsExtensionRole).toBool() ? CallGlyphs::headset() : CallGlyphs::phone();
    glyph.paint(*p, QRectF(circleRect.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), accent);

    // The trailing text, then the title and subtitle in the room left.
    const qreal textLeft = circleRect.right() + 12;
    // The right edge moves in once a trailing text is drawn. On the desktop, a row 400 px wide
    // starting at 0 has its text from 14 + 30 + 12 = 56 to 386.
    qreal textRight = r.right() - kSidePadding;
    const QString trailing = index.data(TransferListModel::TrailingRole).toString();
    if (!trailing.isEmpty()) {
        const QFont tf = KitFont::font(look_.trailingSize);
        const QFontMetricsF tm(tf);
        // The trailing text gets at most half of the room, here 165 of 330 px, so a long one is
        // elided and the title keeps space.
        const qreal w = std::min(tm.horizontalAdvance(trailing), (textRight - textLeft) / 2);
        p->setFont(tf);
        p->setPen(look_.muted(c));
        p->drawText(QRectF(textRight - w, r.top(), w, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                    tm.elidedText(trailing, Qt::ElideRight, w));
        // The extra 10 px keep the title apart from the trailing text: one of 60 px leaves 386 -
        // 70 = 316 as the right edge.
        textRight -= w + 10;
    }
    // In a very narrow row the difference can be negative, and the width is then held at 0.
    const qreal width = std::max(0.0, textRight - textLeft);
    const QString subtitle = index.data(TransferListModel::SubtitleRole).toString();
    const QFont titleFont = KitFont::font(look_.rowTitleSize, 600);
    const QFont subFont = KitFont::font(look_.rowSubtitleSize);
    const QFontMetricsF titleM(titleFont);
    const QFontMetricsF subM(subFont);
    // Title and subtitle are centred as one block. With heights of 16 and 14 it is 32 px high and
    // starts 7 px down in a row of 46; without a subtitle the title alone is centred.
    const qreal total = titleM.height() + (subtitle.isEmpty() ? 0 : 2 + subM.height());
    qreal y = r.center().y() - total / 2;
    p->setFont(titleFont);
    p->setPen(look_.text(c));
    p->drawText(QRectF(textLeft, y, width, titleM.height()), Qt::AlignLeft | Qt::AlignVCenter,
                titleM.elidedText(title, Qt::ElideRight, width));
    if (!subtitle.isEmpty()) {
        // The 2 px gap is the one counted in `total`, so both must change together.
        y += titleM.height() + 2;
        p->setFont(subFont);
        p->setPen(look_.muted(c));
        p->drawText(QRectF(textLeft, y, width, subM.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    subM.elidedText(subtitle, Qt::ElideRight, width));
    }
    // The 0.5 px divider under the row.
    p->setPen(QPen(look_.divider(c), 0.5));
    p->drawLine(QPointF(r.left(), r.bottom() + 0.75), QPointF(r.right(), r.bottom() + 0.75));
    p->restore();
}
