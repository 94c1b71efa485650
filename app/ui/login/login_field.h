#pragma once

#include "ui/base/input/tx_validator.h"
#include "ui/login/ring_border.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class TextEditingController;
class TXText;

// A field of the sign-in forms: its label (and, at the right end of the
// label row, an optional trailing element), a filled rounded box with an
// icon, the text and, for hidden text, an eye that shows or hides it, and the
// validator's message under it. The focused box has a soft ring; a box in
// error has a red line. In the code style the box has no icon and shows large,
// centred, spaced characters.
class LoginField : public QWidget {
    Q_OBJECT
public:
    enum class KeyboardType { email, number, plain };

    struct Options {
        QString label;
        QByteArray icon;  // LoginSvg path data
        QString hint;
        QWidget* trailing = nullptr;
        bool obscure = false;
        KeyboardType keyboardType = KeyboardType::plain;
        TXValidator::Validator validator;
        std::function<void()> onSubmit;  // Enter in the field
        bool autofocus = false;
        bool code = false;
        std::optional<int> maxLength;
    };

    static constexpr int kBoxHeight = 44;
    static constexpr int kCodeBoxHeight = 60;
    static constexpr qreal kRadius = 12;
    static constexpr qreal kTextSize = 14;
    static constexpr qreal kCodeTextSize = 24;
    static constexpr qreal kCodeLetterSpacing = 8;

    LoginField(TextEditingController* controller, Options options, QWidget* parent = nullptr);

    // Runs the validator, shows its message and answers it (nothing: valid).
    std::optional<QString> validate();
    std::optional<QString> errorText() const { return error_; }

    void setLabel(const QString& label);
    void setHint(const QString& hint);

    // True while the text is hidden (only for an obscured field).
    bool hidden() const { return hidden_; }
    void toggleHidden();

    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* eyeButton() const { return eye_; }
    QWidget* box() const { return box_; }
    QString labelText() const;
    // The border drawn now.
    RingBorder border() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncFromController();
    void refresh();

    QPointer<TextEditingController> controller_;
    Options options_;
    TXText* label_ = nullptr;
    QWidget* box_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QToolButton* eye_ = nullptr;
    TXText* errorLabel_ = nullptr;
    std::optional<QString> error_;
    bool hidden_ = true;
    bool focusedOnce_ = false;
    bool syncing_ = false;
};
