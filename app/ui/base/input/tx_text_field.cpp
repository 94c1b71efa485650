#include "ui/base/input/tx_text_field.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/input/field_glyphs.h"
#include "ui/base/input/outlined_field_frame.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kEyeSize = 20;

QString colorName(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

TXTextField::TXTextField(TextEditingController* controller, const QString& label, QWidget* parent)
    : TXTextField(controller, label, Options{}, parent)
{
}

TXTextField::TXTextField(TextEditingController* controller, const QString& label, Options options, QWidget* parent)
    : QWidget(parent), controller_(controller), options_(std::move(options))
{
    build(label);
}

void TXTextField::build(const QString& label)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    frame_ = new OutlinedFieldFrame(label, OutlinedFieldFrame::Metrics{}, this);
    auto* row = new QHBoxLayout(frame_);
    // The frame's own margins hold the padding.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    if (!options_.prefixIcon.isNull()) {
        prefix_ = new QLabel(frame_);
        prefix_->setPixmap(options_.prefixIcon.pixmap(QSize(20, 20)));
        row->addWidget(prefix_, 0, Qt::AlignVCenter);
        frame_->setLabelIndent(28);
    }

    const QFont textFont = KitFont::font(font(), 13);
    const bool multiLine = options_.maxLines > 1 || options_.inputType == InputType::multiline;
    if (multiLine && !options_.isPasswordField) {
        multi_ = new QPlainTextEdit(frame_);
        multi_->setFont(textFont);
        multi_->setFrameShape(QFrame::NoFrame);
        multi_->setTabChangesFocus(true);
        const int lines = std::max(1, options_.maxLines);
        multi_->setFixedHeight(QFontMetrics(textFont).lineSpacing() * lines + 8);
        multi_->installEventFilter(this);
        row->addWidget(multi_, 1);
        connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
            if (syncing_) return;
            onEdited(multi_->toPlainText(), multi_->textCursor().position());
        });
    } else {
        line_ = new QLineEdit(frame_);
        line_->setFont(textFont);
        line_->setFrame(false);
        line_->setAttribute(Qt::WA_MacShowFocusRect, false);
        if (options_.maxLength) line_->setMaxLength(*options_.maxLength);
        if (options_.isPasswordField) line_->setEchoMode(QLineEdit::Password);
        line_->installEventFilter(this);
        row->addWidget(line_, 1);
        connect(line_, &QLineEdit::textEdited, this, [this](const QString& text) { onEdited(text, line_->cursorPosition()); });
        // The done action: nothing happens on Return.
        connect(line_, &QLineEdit::returnPressed, this, [] {});

        Qt::InputMethodHints hints = Qt::ImhNone;
        switch (options_.inputType) {
        case InputType::emailAddress: hints |= Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase; break;
        case InputType::number:
            hints |= Qt::ImhDigitsOnly;
            line_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line_));
            break;
        case InputType::phone:
            hints |= Qt::ImhDialableCharactersOnly;
            line_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+*#() -]*")), line_));
            break;
        case InputType::url: hints |= Qt::ImhUrlCharactersOnly; break;
        case InputType::visiblePassword: hints |= Qt::ImhSensitiveData | Qt::ImhNoPredictiveText; break;
        default: break;
        }
        switch (options_.inputCapitalization) {
        case Capitalization::characters: hints |= Qt::ImhUppercaseOnly; break;
        case Capitalization::words:
        case Capitalization::sentences: hints |= Qt::ImhPreferUppercase; break;
        case Capitalization::none: break;
        }
        if (options_.isPasswordField) hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
        line_->setInputMethodHints(hints);
    }

    if (options_.isPasswordField) {
        eye_ = new QToolButton(frame_);
        eye_->setAutoRaise(true);
        eye_->setCursor(Qt::PointingHandCursor);
        eye_->setIconSize(QSize(kEyeSize, kEyeSize));
        eye_->setFocusPolicy(Qt::TabFocus);
        row->addWidget(eye_, 0, Qt::AlignVCenter);
        connect(eye_, &QToolButton::clicked, this, &TXTextField::togglePasswordVisible);
    }
    column->addWidget(frame_);

    auto* below = new QHBoxLayout();
    below->setContentsMargins(14, 0, 14, 0);
    errorLabel_ = new QLabel(this);
    // Errors may carry a server's message: shown as it is, never as markup.
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    errorLabel_->hide();
    below->addWidget(errorLabel_, 1);
    counter_ = new QLabel(this);
    counter_->setTextFormat(Qt::PlainText);
    counter_->setVisible(options_.maxLength.has_value());
    below->addWidget(counter_, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(below);
    // Given more height than it needs (a taller neighbour in a form row), the
    // field keeps its box and leaves the rest empty below.
    column->addStretch(1);

    if (controller_) connect(controller_, &TextEditingController::valueChanged, this, &TXTextField::syncFromController);
    syncFromController();
    restyle();
}

QWidget* TXTextField::editor() const
{
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(multi_);
}

QString TXTextField::editorText() const
{
    return line_ ? line_->text() : multi_->toPlainText();
}

void TXTextField::onEdited(const QString& text, int caret)
{
    const TextEditingValue old = controller_ ? controller_->value() : TextEditingValue{};
    TextEditingValue value{text, caret};
    for (const auto& formatter : options_.inputFormatter) {
        if (formatter) value = formatter->formatEditUpdate(old, value);
    }
    if (options_.maxLength && value.text.size() > *options_.maxLength) {
        value.text.truncate(*options_.maxLength);
        value.selectionEnd = std::min<int>(value.selectionEnd, value.text.size());
    }
    syncing_ = true;
    if (value.text != editorText()) {
        if (line_) {
            line_->setText(value.text);
            line_->setCursorPosition(value.selectionEnd);
        } else {
            multi_->setPlainText(value.text);
            QTextCursor cursor = multi_->textCursor();
            cursor.setPosition(std::min<int>(value.selectionEnd, value.text.size()));
            multi_->setTextCursor(cursor);
        }
    }
    if (controller_) controller_->setValue(value);
    syncing_ = false;
    refreshState();
}

void TXTextField::syncFromController()
{
    if (syncing_) return;
    const QString text = controller_ ? controller_->text() : QString();
    if (text != editorText()) {
        syncing_ = true;
        if (line_) {
            line_->setText(text);
            line_->setCursorPosition(std::min<int>(controller_->value().selectionEnd, text.size()));
        } else {
            multi_->setPlainText(text);
        }
        syncing_ = false;
    }
    refreshState();
}

std::optional<QString> TXTextField::validate()
{
    error_ = options_.validator ? options_.validator(controller_ ? controller_->text() : editorText()) : std::nullopt;
    refreshState();
    return error_;
}

void TXTextField::togglePasswordVisible()
{
    passwordVisible_ = !passwordVisible_;
    refreshState();
}

void TXTextField::setLabel(const QString& label)
{
    frame_->setLabel(label);
}

void TXTextField::setHint(const QString& hint)
{
    options_.hint = hint;
    refreshState();
}

void TXTextField::setPrefixIcon(const QIcon& icon)
{
    options_.prefixIcon = icon;
    if (prefix_) prefix_->setPixmap(icon.pixmap(QSize(20, 20)));
}

QString TXTextField::counterText() const
{
    if (!options_.maxLength) return QString();
    return QStringLiteral("%1/%2").arg(editorText().size()).arg(*options_.maxLength);
}

void TXTextField::refreshState()
{
    const bool focused = editor()->hasFocus();
    const bool empty = editorText().isEmpty();
    frame_->setFocused(focused);
    frame_->setHasError(error_.has_value());
    frame_->setFloating(focused || !empty);
    // The hint shows only once the label has moved out of the box.
    const QString hint = focused ? options_.hint : QString();
    if (line_) line_->setPlaceholderText(hint);
    else multi_->setPlaceholderText(hint);
    if (line_ && options_.isPasswordField) line_->setEchoMode(passwordVisible_ ? QLineEdit::Normal : QLineEdit::Password);
    if (eye_) eye_->setIcon(FieldGlyphs::eye(passwordVisible_, QuorvixColorsX::colors(this).textSecondary, kEyeSize));
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value() && !error_->isEmpty());
    counter_->setText(counterText());
}

void TXTextField::restyle()
{
    if (restyling_) return;
    restyling_ = true;
    const auto& colors = QuorvixColorsX::colors(this);
    const QString editorStyle = QStringLiteral("background: transparent; border: none; padding: 0; color: %1;"
                                               "selection-background-color: %2;")
                                    .arg(colorName(colors.textPrimary), colorName(colors.primary));
    QPalette palette = editor()->palette();
    palette.setColor(QPalette::PlaceholderText, colors.textSecondary);
    palette.setColor(QPalette::Text, colors.textPrimary);
    editor()->setPalette(palette);
    editor()->setStyleSheet(editorStyle);
    const QFont small = KitFont::font(font(), 11);
    errorLabel_->setFont(small);
    errorLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(colors.error)));
    counter_->setFont(small);
    counter_->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(colors.textSecondary)));
    restyling_ = false;
    refreshState();
}

bool TXTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) refreshState();
    return QWidget::eventFilter(watched, event);
}

void TXTextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) restyle();
}
