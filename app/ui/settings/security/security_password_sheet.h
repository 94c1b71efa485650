#pragma once

#include "ui/settings/security/security_action.h"

#include <QWidget>

#include <functional>

class TXButton;
class TXTextField;
class TXText;
class TextEditingController;

// The card that confirms a security action with the account password: a
// shield, "Are you sure?", the password field, OK and Cancel. OK with an
// empty field shows the required-field text and sends nothing; with a
// password it hands it to `onConfirm` and waits for `finished`, then
// closes, whatever the answer was.
class SecurityPasswordSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 400;

    using Confirm = std::function<void(SecurityAction action, const QString& password, std::function<void()> finished)>;

    SecurityPasswordSheet(SecurityAction action, Confirm onConfirm, QWidget* parent = nullptr);

    TXTextField* passwordField() const { return field_; }
    TextEditingController* password() const { return password_; }
    TXButton* okButton() const { return ok_; }
    TXButton* cancelButton() const { return cancel_; }
    // True while the password is being checked.
    bool checking() const { return checking_; }

    void pressOk();
    void pressCancel();

    // Shows the sheet as the bottom popup over the page of `context`.
    static SecurityPasswordSheet* show(QWidget* context, SecurityAction action, Confirm onConfirm);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retext();
    void close();

    SecurityAction action_;
    Confirm onConfirm_;
    TextEditingController* password_;
    QWidget* shield_ = nullptr;
    TXText* title_ = nullptr;
    TXText* info_ = nullptr;
    TXTextField* field_ = nullptr;
    TXButton* ok_ = nullptr;
    TXButton* cancel_ = nullptr;
    bool checking_ = false;
};
