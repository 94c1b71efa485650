#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/verification_number/verification_code_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class QStackedWidget;
class TextEditingController;
class TXButton;
class TXText;
class TXTextField;

// Takes the code received by SMS for `phoneNumber` and asks the service to
// confirm it; closes with true once it did. "Resend code" asks for a new
// code (it needs no code typed).
class VerificationCodePage : public QWidget, public StateWithBloC<VerificationCodeBloC> {
    Q_OBJECT
public:
    explicit VerificationCodePage(const QString& phoneNumber, QWidget* parent = nullptr);
    ~VerificationCodePage() override;

    const QString& phoneNumber() const { return phoneNumber_; }
    TXTextField* codeField() const { return field_; }
    TXButton* verifyButton() const { return verify_; }
    TXButton* resendButton() const { return resend_; }
    bool verifying() const;
    bool resending() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void verify();
    void resend();
    void refreshButtons();
    void retext();

    QString phoneNumber_;
    TextEditingController* code_;
    TXText* title_ = nullptr;
    TXTextField* field_ = nullptr;
    TXText* info_ = nullptr;
    QStackedWidget* verifySlot_ = nullptr;
    TXButton* verify_ = nullptr;
    QStackedWidget* resendSlot_ = nullptr;
    TXButton* resend_ = nullptr;
    TXText* info2_ = nullptr;
    bool verifying_ = false;
    bool resending_ = false;

    Subscription errors_;
    Subscription loading_;
    Subscription verifyingSub_;
    Subscription result_;
};
