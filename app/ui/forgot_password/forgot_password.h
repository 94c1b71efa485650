#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/forgot_password/forgot_password_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class CircularProgress;
class QStackedWidget;
class TextEditingController;
class TXButton;
class TXText;
class TXTextField;

// Asks the service to e-mail password-reset instructions; opened as a sheet
// from the sign-in form. On success a toast says so and the sheet closes.
class ForgotPassword : public QWidget, public StateWithBloC<ForgotPasswordBloC> {
    Q_OBJECT
public:
    explicit ForgotPassword(QWidget* parent = nullptr);
    ~ForgotPassword() override;

    TXTextField* emailField() const { return field_; }
    TXButton* sendButton() const { return send_; }
    bool busy() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void submit();
    void retext();

    TextEditingController* email_;
    TXText* title_ = nullptr;
    TXText* info1_ = nullptr;
    TXTextField* field_ = nullptr;
    QStackedWidget* sendSlot_ = nullptr;
    TXButton* send_ = nullptr;
    TXText* info2_ = nullptr;

    Subscription errors_;
    Subscription loading_;
    Subscription sent_;
};
