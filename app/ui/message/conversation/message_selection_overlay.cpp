/*
 * Covers the parent widget with a veil and shows one selected message on it, with a card of
 * actions below. setSelected() stores the message and lays it out; paintEvent() and
 * mouseReleaseEvent() then read the same geometry_ and rowTop_, so both rely on relayout() having
 * run. The two mode flags decide what actions() returns, and that list sizes the card, is drawn in
 * it and is matched against clicks. run() carries out the chosen action through the hooks, and
 * dismiss() clears the selection and hides the widget.
 */
#include "ui/message/conversation/message_selection_overlay.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/message/conversation/conversation_glyphs.h"
#include "ui/message/conversation/entity_detector.h"
#include "ui/message/conversation/message_media_tiles.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Fetched anew on each call, so a repaint takes its labels from whatever stringsBase points to by
// then.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

constexpr int kActionHeight = 40;

}  // namespace

MessageSelectionOverlay::MessageSelectionOverlay(Hooks hooks, bool canRemove, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)), canRemove_(canRemove)
{
    setObjectName(QStringLiteral("MessageSelectionOverlay"));
    selectable_ = new QLabel(this);
    selectable_->setObjectName(QStringLiteral("SelectableMessageText"));
    // Plain text keeps markup typed in a message visible as characters instead of being rendered.
    selectable_->setTextFormat(Qt::PlainText);
    selectable_->setWordWrap(true);
    selectable_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    selectable_->setFont(MessageRowPainter::textFont());
    selectable_->setCursor(Qt::IBeamCursor);
    selectable_->hide();
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

MessageSelectionOverlay::~MessageSelectionOverlay()
{
    // The tiles go with this widget, as its children.
    if (tiles_) tiles_->leaveToParent();
}

// Needs a parent widget, whose whole area it takes. The selection is stored before setGeometry()
// and show(), since either can bring a resize event whose relayout() reads it; the closing
// relayout() covers the case where the size did not change.
void MessageSelectionOverlay::setSelected(const MessageItem& item)
{
    selected_ = item;
    deleteConfirm_ = false;
    selectTextMode_ = false;
    selectable_->hide();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus();
    relayout();
}

// The actions on offer, in the order drawn. Text selection mode has none, so no card appears, and
// a pending delete leaves the confirmation alone. Retry needs both a send error and a hook to
// handle it.
QList<MessageSelectionOverlay::Action> MessageSelectionOverlay::actions() const
{
    if (!selected_ || selectTextMode_) return {};
    if (deleteConfirm_ && canRemove_) return {Action::confirmDelete};
    QList<Action> out;
    if (!selected_->sendError.isEmpty() && hooks_.retry) out.append(Action::retry);
    out.append(Action::copyText);
    if (!selected_->message.messageText.value_or(QString()).isEmpty()) out.append(Action::selectText);
    if (canRemove_) out.append(Action::deleteMessage);
    return out;
}

void MessageSelectionOverlay::dismiss()
{
    selected_.reset();
    deleteConfirm_ = false;
    selectTextMode_ = false;
    selectable_->hide();
    tiles_.reset();
    hide();
    if (hooks_.closed) hooks_.closed();
}

void MessageSelectionOverlay::run(Action action)
{
    if (!selected_) return;
    switch (action) {
    case Action::retry: {
        // Copied first, because dismiss() resets selected_ and the hook still needs the message.
        const Message message = selected_->message;
        dismiss();
        if (hooks_.retry) hooks_.retry(message);
        break;
    }
    case Action::copyText: {
        const QString text = EntityDetector::shownText(selected_->message.messageText.value_or(QString()));
        if (!text.isEmpty()) {
            if (hooks_.copy) hooks_.copy(text);
            dismiss();
        } else {
            // With no text to copy, a single space goes to the hook and the overlay stays open.
            if (hooks_.copy) hooks_.copy(QStringLiteral(" "));
            if (hooks_.nothingToCopy) hooks_.nothingToCopy();
        }
        break;
    }
    case Action::selectText:
        selectTextMode_ = true;
        relayout();
        break;
    case Action::deleteMessage:
        // Only a repaint follows: the card shrinks to one row while rowTop_ stays, so the message
        // does not jump under the pointer.
        deleteConfirm_ = true;
        update();
        break;
    case Action::confirmDelete: {
        const Message message = selected_->message;
        dismiss();
        if (hooks_.remove) hooks_.remove(message);
        break;
    }
    }
}

void MessageSelectionOverlay::relayout()
{
    // Resize and language events can arrive while nothing is selected.
    if (!selected_) return;
    // The message shown whole: why it could not be sent too.
    geometry_ = MessageRowPainter::measure(*selected_, width(), this, true);
    const int card = selectTextMode_ ? 0 : int(actions().size()) * kActionHeight + 16 + 8;
    // Centres message and card as one block, at least 8 px from the top. With height 600, a
    // message of 200 and three actions, card is 3 * 40 + 16 + 8 = 144 and rowTop_ is 128; the card
    // then ends at 472, leaving 128 below.
    rowTop_ = std::max(8, (height() - geometry_.height - card) / 2);
    if (selectTextMode_) {
        selectable_->setText(selectableText());
        selectable_->setGeometry(geometry_.text.translated(0, rowTop_).adjusted(0, 0, 2, 0));
        selectable_->show();
        selectable_->setFocus();
    } else {
        selectable_->hide();
    }
    const std::optional<QList<Media>>& medias = selected_->message.medias;
    if (medias && !medias->isEmpty() && MessageMediaTiles::available()) {
        // Tiles only for the attachments the overlay shows.
        if (tiles_ && tiles_->fits(*medias, geometry_.medias)) {
            tiles_->place(geometry_.medias, rowTop_, rect());
        } else {
            QList<QRect> cells = geometry_.medias;
            // The constructor gets no row offset, unlike place(), so the cells are moved into
            // overlay coordinates here.
            for (QRect& cell : cells) cell.translate(0, rowTop_);
            tiles_ = std::make_unique<MessageMediaTiles>(*medias, cells, this, rect());
        }
    } else {
        tiles_.reset();
    }
    update();
}

QString MessageSelectionOverlay::selectableText() const
{
    return selected_ ? EntityDetector::shownText(selected_->message.messageText.value_or(QString())) : QString();
}

// Sits 8 px below the message, on the sender's side: at width 400 it is 208 wide, with its left
// edge at 180 for an outbound message and at 12 for an inbound one. The gap and height must match
// the sum in relayout().
QRect MessageSelectionOverlay::cardRect() const
{
    const int w = int(width() * 0.52);
    const int h = int(actions().size()) * kActionHeight + 16;
    const int top = rowTop_ + geometry_.height + 8;
    const bool right = selected_ && selected_->isSender();
    const int x = right ? width() - MessageRowPainter::kSideMargin - w : MessageRowPainter::kSideMargin;
    return QRect(x, top, w, h);
}

QRect MessageSelectionOverlay::actionRect(int index) const
{
    const QRect card = cardRect();
    // The first row starts 8 px down, half of the card's 16 px of padding; row 1 starts at 48.
    return QRect(card.left(), card.top() + 8 + index * kActionHeight, card.width(), kActionHeight);
}

void MessageSelectionOverlay::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    QColor veil = c.pageBackground;
    veil.setAlphaF(0.9);
    p.fillRect(rect(), veil);
    if (!selected_) return;
    MessageItem shown = *selected_;
    // The selectable label shows the text in this mode, so the painted copy is blanked to avoid
    // drawing it twice. geometry_ still holds the measured text, so the bubble keeps its size.
    if (selectTextMode_) shown.message.messageText = QString();
    // Attachments are painted here only when no live tiles exist to show them.
    MessageRowPainter::paint(p, shown, geometry_, rowTop_, this, !tiles_);
    const QList<Action> list = actions();
    if (list.isEmpty()) return;
    const QRect card = cardRect();
    p.setRenderHint(QPainter::Antialiasing);
    QColor shadow(0, 0, 0, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(QRectF(card).translated(0, 2), 12, 12);
    p.setBrush(c.popupBackground);
    p.drawRoundedRect(QRectF(card), 12, 12);
    const QFont font = KitFont::font(14);
    p.setFont(font);
    for (int i = 0; i < list.size(); ++i) {
        const QRect r = actionRect(i);
        DesktopGlyph glyph;
        QString label;
        QColor color = c.primary;
        switch (list.at(i)) {
        case Action::copyText:
            glyph = ConversationGlyphs::copy();
            label = strings().copyText();
            break;
        case Action::selectText:
            glyph = ConversationGlyphs::textCursor();
            label = strings().selectTextAction();
            break;
        case Action::deleteMessage:
            glyph = ConversationGlyphs::trash();
            label = strings().deleteMessage();
            color = c.error;
            break;
        case Action::confirmDelete:
            glyph = ConversationGlyphs::alertCircle();
            label = strings().deleteMessageConfirmation();
            color = c.error;
            break;
        case Action::retry:
            glyph = ConversationGlyphs::send();
            label = strings().retryAction();
            break;
        }
        glyph.paint(p, QRectF(r.left() + 14, r.center().y() - 10, 20, 20), color);
        p.setPen(color);
        // The 52 px taken off are 44 for the icon column and 8 at the right edge; longer labels
        // are elided to fit.
        p.drawText(QRect(r.left() + 44, r.top(), r.width() - 52, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(label, Qt::ElideRight, r.width() - 52));
    }
}

void MessageSelectionOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const QList<Action> list = actions();
    for (int i = 0; i < list.size(); ++i)
        if (actionRect(i).contains(pos)) {
            run(list.at(i));
            return;
        }
    // The message itself is no control; a long press on it does nothing.
    if (geometry_.bubble.translated(0, rowTop_).contains(pos)) return;
    // Clicks on the card's padding keep the overlay open. Without the list check, cardRect() would
    // still yield a 16 px high strip in text selection mode, where no card is drawn, and clicks
    // there would not dismiss.
    if (!list.isEmpty() && cardRect().contains(pos)) return;
    dismiss();
}

void MessageSelectionOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MessageSelectionOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && selected_) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MessageSelectionOverlay::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Translated text can wrap differently, so the notice is measured again as well as repainted.
    if (event->type() == QEvent::LanguageChange) relayout();
}
