/*
 * Builds a labelled text input and keeps its line edit in step with a shared text controller.
 * Typing goes out to the controller through textEdited, and controller changes come back through
 * syncFromController, with syncing_ stopping the echo. validate() stores its result in error_, and
 * refresh() carries error_ and hidden_ over to the widgets. The box keeps no look of its own: it
 * asks border() at each paint, so a change of focus or error needs a box_->update() to show.
 */
#include "ui/login/login_field.h"

#include "ui/base/input/text_editing_controller.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/login/login_palette.h"
#include "ui/login/login_svg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 16;
constexpr int kEyeSize = 18;
constexpr int kPadH = 14;
// Room around the box for its focus ring.
constexpr int kRingRoom = 5;

// The box: fill and border, drawn from the field's state.
class FieldBox : public QWidget {
public:
    FieldBox(const LoginField* field, QWidget* parent) : QWidget(parent), field_(field)
    {
        // With the layout's own margins at 0, the content starts 5 + 14 = 19 in from the widget's
        // edge, which is 14 inside the painted box.
        setContentsMargins(kRingRoom + kPadH, kRingRoom, kRingRoom + kPadH, kRingRoom);
    }

protected:
    // A click anywhere in the box puts the caret in the text.
    void mousePressEvent(QMouseEvent* event) override
    {
        // The base handler called next ignores the press, so it also travels on to the parent
        // widget.
        field_->lineEdit()->setFocus(Qt::MouseFocusReason);
        QWidget::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(kRingRoom, kRingRoom, -kRingRoom, -kRingRoom);
        QPainterPath path;
        path.addRoundedRect(box, LoginField::kRadius, LoginField::kRadius);
        p.fillPath(path, LoginPalette::fieldFill());
        field_->border().paint(p, box);
    }

private:
    // Not owned: the field creates the box as its child and passes itself. Painting calls
    // border(), which needs edit_ to be set.
    const LoginField* field_;
};

TXText* text(qreal size, int weight, const QColor& color, QWidget* parent)
{
    TXText::Style style;
    style.size = size;
    style.weight = weight;
    style.color = color;
    return new TXText(QString(), style, parent);
}

}  // namespace

LoginField::LoginField(TextEditingController* controller, Options options, QWidget* parent)
    : QWidget(parent), controller_(controller), options_(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* labelRow = new QHBoxLayout();
    labelRow->setContentsMargins(kRingRoom, 0, kRingRoom, 0);
    label_ = text(13, 500, LoginPalette::mainText(), this);
    label_->setText(options_.label);
    labelRow->addWidget(label_, 1);
    // A trailing widget made without a parent gets this field as its parent once the row joins the
    // column.
    if (options_.trailing) labelRow->addWidget(options_.trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(labelRow);
    // 6 between the label row and the box, whose ring room counts 5 of them.
    column->addSpacing(6 - kRingRoom);

    box_ = new FieldBox(this, this);
    // The ring room is added above and below, so the painted box keeps its nominal height: 44
    // gives a widget of 54, 60 gives 70.
    box_->setFixedHeight((options_.code ? kCodeBoxHeight : kBoxHeight) + 2 * kRingRoom);
    box_->setCursor(Qt::IBeamCursor);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (!options_.code && !options_.icon.isEmpty())
        row->addWidget(new LoginSvg(options_.icon, LoginPalette::icon(), kIconSize, box_), 0, Qt::AlignVCenter);

    edit_ = new QLineEdit(box_);
    edit_->setFrame(false);
    // Turns off the focus rectangle macOS would draw, since the box paints its own.
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = KitFont::font(edit_->font(), options_.code ? kCodeTextSize : kTextSize);
    if (options_.code) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, kCodeLetterSpacing);
        edit_->setAlignment(Qt::AlignCenter);
    }
    edit_->setFont(font);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: %1;"
                                        " selection-background-color: %2; selection-color: white; }")
                             .arg(LoginPalette::mainText().name(), LoginPalette::focus().name()));
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::PlaceholderText, LoginPalette::hint());
    palette.setColor(QPalette::Text, LoginPalette::mainText());
    edit_->setPalette(palette);
    edit_->setPlaceholderText(options_.hint);
    if (options_.maxLength) edit_->setMaxLength(*options_.maxLength);
    // These hints steer virtual keyboards and input methods. They don't filter typed keys, so the
    // content still has to be checked by the validator.
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (options_.keyboardType) {
    case KeyboardType::email: hints |= Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase; break;
    case KeyboardType::number: hints |= Qt::ImhDigitsOnly; break;
    case KeyboardType::plain: break;
    }
    if (options_.obscure) {
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
        edit_->setEchoMode(QLineEdit::Password);
    }
    edit_->setInputMethodHints(hints);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);

    // eye_ stays null for a field that isn't obscured, so eyeButton() can return null.
    if (options_.obscure) {
        eye_ = new QToolButton(box_);
        eye_->setAutoRaise(true);
        eye_->setCursor(Qt::PointingHandCursor);
        // Tab reaches the eye but a click doesn't focus it, so the caret stays in the text while
        // it is shown or hidden.
        eye_->setFocusPolicy(Qt::TabFocus);
        eye_->setIconSize(QSize(kEyeSize, kEyeSize));
        eye_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
        row->addWidget(eye_, 0, Qt::AlignVCenter);
        connect(eye_, &QToolButton::clicked, this, &LoginField::toggleHidden);
    }
    column->addWidget(box_);

    errorLabel_ = text(12, 400, LoginPalette::error(), this);
    errorLabel_->setContentsMargins(kRingRoom + 2, 0, kRingRoom, 0);
    errorLabel_->hide();
    column->addWidget(errorLabel_);

    // textEdited fires for user edits and not for setText, so text arriving from the controller
    // isn't sent back to it.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& value) {
        if (!controller_) return;
        // A valueChanged raised inside setValue would lead back into syncFromController; the flag
        // makes that call return at once.
        syncing_ = true;
        controller_->setValue({value, edit_->cursorPosition()});
        syncing_ = false;
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (options_.onSubmit) options_.onSubmit();
    });
    if (controller_) connect(controller_, &TextEditingController::valueChanged, this, &LoginField::syncFromController);
    // These two calls come last because they use the edit, the eye, the error label and the box.
    syncFromController();
    refresh();
}

void LoginField::syncFromController()
{
    if (syncing_ || !controller_) return;
    // setText moves the caret to the end and drops the undo history, so equal text is left alone.
    if (controller_->text() != edit_->text()) edit_->setText(controller_->text());
}

// Checks the text in the line edit. Without a validator the result is empty, which means valid and
// clears an earlier error.
std::optional<QString> LoginField::validate()
{
    error_ = options_.validator ? options_.validator(edit_->text()) : std::nullopt;
    refresh();
    return error_;
}

void LoginField::setLabel(const QString& label)
{
    options_.label = label;
    label_->setText(label);
}

void LoginField::setHint(const QString& hint)
{
    options_.hint = hint;
    edit_->setPlaceholderText(hint);
}

QString LoginField::labelText() const
{
    return label_->text();
}

void LoginField::toggleHidden()
{
    hidden_ = !hidden_;
    refresh();
}

// An error wins over focus: a focused field in error gets a red line of 1.5 and an unfocused one
// 1.0. Indigo appears only with focus and no error.
RingBorder LoginField::border() const
{
    const bool focused = edit_->hasFocus();
    if (error_) return RingBorder(kRadius, {focused ? 1.5 : 1.0, LoginPalette::error()}, 4, false);
    if (focused) return RingBorder(kRadius, {1.0, LoginPalette::focus()});
    return RingBorder(kRadius, {1.0, LoginPalette::idleBorder()}, 4, false);
}

// Has to run after error_ or hidden_ changes, as nothing else updates the echo mode, the eye and
// the message.
void LoginField::refresh()
{
    if (options_.obscure) {
        edit_->setEchoMode(hidden_ ? QLineEdit::Password : QLineEdit::Normal);
        // An eye while the text is hidden, a crossed-out eye while it shows.
        eye_->setIcon(LoginSvg::icon(hidden_ ? LoginSvg::kEye : LoginSvg::kEyeOff, LoginPalette::icon(), kEyeSize));
    }
    errorLabel_->setText(error_.value_or(QString()));
    // An empty message still counts as an error and turns the border red, but its label stays
    // hidden and takes no room.
    errorLabel_->setVisible(error_.has_value() && !error_->isEmpty());
    box_->update();
}

bool LoginField::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the edit handles the event, but update() merely queues a repaint, so
    // hasFocus() is read later with its new value.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) box_->update();
    return QWidget::eventFilter(watched, event);
}

void LoginField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus is taken on the first show only, so showing the field again doesn't pull the caret
    // back.
    if (options_.autofocus && !focusedOnce_) {
        focusedOnce_ = true;
        // Waits for the event loop so that showing is finished first. With edit_ as context, the
        // call is dropped if the edit is gone by then.
        QTimer::singleShot(0, edit_, [edit = edit_] { edit->setFocus(Qt::OtherFocusReason); });
    }
}
