#pragma once

#include "ui/base/input/text_editing_value.h"
#include "ui/base/input/text_input_formatter.h"
#include "ui/base/input/tx_validator.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class OutlinedFieldFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TextEditingController;

// The standard text field of every form: a filled, rounded box with a
// floating label, a focus ring, an error line under it and, for passwords,
// a button that shows or hides the text. The text lives in the caller's
// controller; every edit passes the field's input formatters first.
class TXTextField : public QWidget {
    Q_OBJECT
public:
    enum class InputType { text, emailAddress, number, phone, multiline, url, name, visiblePassword };
    enum class Capitalization { none, characters, words, sentences };

    struct Options {
        QString hint;
        InputType inputType = InputType::text;
        Capitalization inputCapitalization = Capitalization::none;
        std::vector<std::shared_ptr<TextInputFormatter>> inputFormatter;
        bool isPasswordField = false;
        std::optional<int> maxLength;
        int maxLines = 1;
        QIcon prefixIcon;
        TXValidator::Validator validator;
    };

    TXTextField(TextEditingController* controller, const QString& label, QWidget* parent = nullptr);
    TXTextField(TextEditingController* controller, const QString& label, Options options, QWidget* parent = nullptr);

    // Runs the validator (when there is one), shows its message under the
    // field and answers it; nothing when valid or without a validator.
    std::optional<QString> validate();
    std::optional<QString> errorText() const { return error_; }

    bool passwordVisible() const { return passwordVisible_; }
    void togglePasswordVisible();

    void setLabel(const QString& label);
    void setHint(const QString& hint);
    // Replaces the prefix icon of a field built with one.
    void setPrefixIcon(const QIcon& icon);

    // The editing control (a line edit, or a text edit for several lines).
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return line_; }
    QToolButton* visibilityButton() const { return eye_; }
    OutlinedFieldFrame* frame() const { return frame_; }
    // The length counter text ("3/10"), empty without a limit.
    QString counterText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build(const QString& label);
    void onEdited(const QString& text, int caret);
    void syncFromController();
    void refreshState();
    void restyle();
    QString editorText() const;

    QPointer<TextEditingController> controller_;
    Options options_;
    OutlinedFieldFrame* frame_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    QToolButton* eye_ = nullptr;
    QLabel* prefix_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* counter_ = nullptr;
    std::optional<QString> error_;
    bool passwordVisible_ = false;
    bool syncing_ = false;
    bool restyling_ = false;
};
