/*
 * Builds the message bar: a channel selector, a growing text field with the attach button laid
 * over its right end, and a send control that shares its place with a spinner. Presses and edits
 * go out through the Actions callbacks, each of which may be empty; the enabled and sending states
 * come back in through setters. The field sets its own height from its lines, and an event filter
 * on it moves the attach button along. The field itself is transparent, and the composer paints
 * the box behind it.
 */
#include "ui/message/conversation/conversation_composer.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/list/circular_progress.h"
#include "ui/contacts/contact_glyphs.h"
#include "ui/message/conversation/conversation_glyphs.h"
#include "ui/message/message_channel_icon.h"
#include "utils/plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

const StringsBase& strings()
{
    // The strings must be set before a composer is built, because its constructor calls
    // retranslate().
    return *CustomLocalizationsDelegate::stringsBase;
}

// Shared by the field's right margin and placeAttach(), so that text stays clear of the button:
// the margin is 36 wide and the button starts 32 from the right edge. Change both uses together.
constexpr int kAttachInset = 30;

// The 32-px send control.
class SendButton : public QWidget {
public:
    SendButton(std::function<void()> press, const bool& enabled, QWidget* parent)
        : QWidget(parent), press_(std::move(press)), enabled_(enabled)
    {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        ConversationGlyphs::send().paint(p, QRectF(2, 2, 32, 32), enabled_ ? c.primary : c.divider);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release after dragging off the control does nothing. enabled_ is not tested here: it
        // only picks the colour, and the callback the composer passes in checks the state.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && press_) press_();
    }

private:
    std::function<void()> press_;
    // A reference to the composer's own flag, so the button needs no setter. The flag must outlive
    // the button, and whoever changes it has to call update().
    const bool& enabled_;
};

}  // namespace

// ---- the text field ----------------------------------------------------------------

ComposerTextField::ComposerTextField(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ComposerTextField"));
    setFont(KitFont::font(16));
    // Tab moves on to the next control instead of typing a tab character.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    // The composer paints the field's rounded box under it.
    setStyleSheet(QStringLiteral("#ComposerTextField { background: transparent; border: none; }"));
    // A filled viewport would hide the box painted underneath.
    viewport()->setAutoFillBackground(false);
    // Room for the attach control inside the right end.
    setViewportMargins(4, 0, kAttachInset + 6, 0);
    document()->setDocumentMargin(8);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fitHeight(); });
    // No text change has happened yet, so the empty field needs this first call to get its height.
    fitHeight();
}

void ComposerTextField::setHint(const QString& hint)
{
    hint_ = hint;
    viewport()->update();
}

// Counts lines as laid out, so a wrapped paragraph counts once per visual line. A block without
// laid-out lines still counts as one. With a line spacing of 19, three lines need 3 * 19 + 2 * 8 +
// 8 = 81 pixels, which is then held between kMinHeight and kMaxHeight.
int ComposerTextField::wantedHeight() const
{
    const QFontMetrics metrics(font());
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int h = int(std::ceil(lines * metrics.lineSpacing() + 2 * document()->documentMargin())) + 8;
    return std::clamp(h, kMinHeight, kMaxHeight);
}

void ComposerTextField::fitHeight()
{
    const int h = wantedHeight();
    // Below its greatest height the field shows every line: no scroll bar.
    setVerticalScrollBarPolicy(h >= kMaxHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A real change of height resizes the field, which the composer's event filter sees and
    // answers by moving the attach button.
    if (height() != h) setFixedHeight(h);
}

void ComposerTextField::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (document()->isEmpty() && !hint_.isEmpty()) {
        // The text area is the viewport, so the painter has to open on it and not on the field.
        // Painting after the base class puts the hint on top.
        QPainter p(viewport());
        QFont italic = font();
        italic.setItalic(true);
        p.setFont(italic);
        p.setPen(QuorvixColorsX::colors(this).divider);
        const qreal margin = document()->documentMargin();
        p.drawText(QRectF(margin + 2, margin, viewport()->width() - 2 * margin, viewport()->height() - 2 * margin),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QFontMetrics(italic).elidedText(hint_, Qt::ElideRight, int(viewport()->width() - 2 * margin)));
    }
}

// ---- the channel selector ------------------------------------------------------------

ChannelSelectorButton::ChannelSelectorButton(std::function<void()> choose, QWidget* parent)
    : QWidget(parent), choose_(std::move(choose))
{
    setObjectName(QStringLiteral("ChannelSelectorButton"));
    setFixedSize(44, 36);
}

void ChannelSelectorButton::setShown(const ConversationChannels::Option& option, bool choice)
{
    // Relies on Option's member-wise comparison: a change of label, icon or fallback alone also
    // gets through.
    if (shown_ == option && choice_ == choice) return;
    shown_ = option;
    choice_ = choice;
    setCursor(choice ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The label of an unknown channel is the service's own text.
    setToolTip(PlainText::toolTip(option.label));
    update();
}

void ChannelSelectorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int icon = shown_.fallback ? 14 : 24;
    // With a choice the icon moves left to make room: 2 + 24 + 1 puts the arrow at 27, and it ends
    // at 43 of the 44 pixels. Without one the icon is centred, at 10, or at 15 for the smaller
    // fallback icon.
    const qreal x = choice_ ? 2 : (width() - icon) / 2.0;
    MessageChannelIcon::paint(p, QRectF(x, (height() - icon) / 2.0, icon, icon), shown_.icon, this);
    if (choice_)
        ConversationGlyphs::chevronDown().paint(p, QRectF(x + icon + 1, (height() - 16) / 2.0, 16, 16),
                                                QuorvixColorsX::colors(this).textSecondary);
}

void ChannelSelectorButton::mouseReleaseEvent(QMouseEvent* event)
{
    // With a single channel there is nothing to choose, and the click is ignored.
    if (choice_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && choose_)
        choose_();
}

// ---- the composer ------------------------------------------------------------------

ConversationComposer::ConversationComposer(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("ConversationComposer"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 8, 8, 8);
    row->setSpacing(6);
    channel_ = new ChannelSelectorButton([this] {
        if (actions_.chooseChannel) actions_.chooseChannel();
    }, this);
    // Bottom alignment keeps the selector, like the send control, beside the last line while the
    // field grows upwards.
    row->addWidget(channel_, 0, Qt::AlignBottom);
    field_ = new ComposerTextField(this);
    // The field can change height by itself, so its own resize events are what the attach button
    // must follow.
    field_->installEventFilter(this);
    row->addWidget(field_, 1, Qt::AlignBottom);
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        if (actions_.textChanged) actions_.textChanged();
    });
    // A child of the field and in no layout: it lies over the field's right margin, and
    // placeAttach() alone positions it.
    attach_ = new QToolButton(field_);
    attach_->setObjectName(QStringLiteral("ComposerAttach"));
    attach_->setAutoRaise(true);
    attach_->setCursor(Qt::PointingHandCursor);
    attach_->setIconSize(QSize(20, 20));
    attach_->setFixedSize(28, 28);
    connect(attach_, &QToolButton::clicked, this, [this] {
        if (actions_.attach) actions_.attach();
    });

    auto* sendHolder = new QWidget(this);
    // The fixed size keeps the row from shifting when the spinner replaces the button.
    sendHolder->setFixedSize(36, 36);
    auto* stack = new QStackedLayout(sendHolder);
    stack->setContentsMargins(0, 0, 0, 0);
    send_ = new SendButton([this] {
        if (sendEnabled_ && actions_.send) actions_.send();
    }, sendEnabled_, sendHolder);
    send_->setObjectName(QStringLiteral("ComposerSend"));
    // The order of adding matters: the button becomes page 0 and the spinner page 1, the indexes
    // setSending() uses.
    stack->addWidget(send_);
    auto* spinnerBox = new QWidget(sendHolder);
    auto* spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(2, 2, 2, 2);
    spinner_ = new CircularProgress(32, 3, [this] { return QuorvixColorsX::colors(this).primary; }, spinnerBox);
    spinnerLayout->addWidget(spinner_);
    stack->addWidget(spinnerBox);
    row->addWidget(sendHolder, 0, Qt::AlignBottom);
    // Comes last because it needs both field_ and attach_.
    retranslate();
}

void ConversationComposer::retranslate()
{
    field_->setHint(strings().textMessage());
    // The icon is made with the colour of the moment, unlike the parts that look up their colours
    // while painting, so a change of theme needs this call too.
    attach_->setIcon(ContactGlyphs::icon(ConversationGlyphs::attach(), QuorvixColorsX::colors(this).primary, 20));
}

void ConversationComposer::setSendEnabled(bool enabled)
{
    if (sendEnabled_ == enabled) return;
    sendEnabled_ = enabled;
    // The button reads the flag by reference and cannot notice the change, so it is told to
    // repaint.
    send_->update();
}

void ConversationComposer::setSending(bool sending)
{
    // The cast holds only while the send button's parent is the holder with the stacked layout.
    // Showing the spinner page hides the button, so it cannot be clicked during a send, and
    // sendEnabled_ keeps its value.
    auto* stack = static_cast<QStackedLayout*>(send_->parentWidget()->layout());
    stack->setCurrentIndex(sending ? 1 : 0);
}

void ConversationComposer::placeAttach()
{
    // In a field 300 wide and 60 high the button lands at 268, 26. Measuring from the bottom keeps
    // it beside the last line as the field grows.
    attach_->move(field_->width() - kAttachInset - 2, field_->height() - attach_->height() - 6);
}

void ConversationComposer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAttach();
}

bool ConversationComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) placeAttach();
    // The event is only observed; passing it on lets the field handle its own resize.
    return QWidget::eventFilter(watched, event);
}

void ConversationComposer::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.barBackground);
    QPen line(c.borderStrong);
    line.setWidthF(0.6);
    p.setPen(line);
    p.drawLine(QPointF(0, 0.3), QPointF(width(), 0.3));
    p.drawLine(QPointF(0, height() - 0.3), QPointF(width(), height() - 0.3));
    // The text field's box.
    p.setRenderHint(QPainter::Antialiasing);
    QPen border(c.borderStrong);
    border.setWidthF(0.5);
    p.setPen(border);
    p.setBrush(c.fieldBackground);
    // Half a pixel larger than the field on each side, so the border runs just outside the field's
    // own area.
    p.drawRoundedRect(QRectF(field_->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5), 10, 10);
}
