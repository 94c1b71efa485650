#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/login/login_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class DesktopLoginLayout;
class LoginField;
class LoginHeader;
class LoginLink;
class LoginNotice;
class LoginSubmitButton;
class QCheckBox;
class QStackedWidget;
class TextEditingController;
class TXText;

// The sign-in screen: e-mail and password, then, when the account asks for
// it, the six-digit code of an authenticator app with the trusted-device
// choice. A completed sign-in replaces it with the home shell. The frame is
// the desktop sign-in layout.
class LoginPage : public QWidget, public StateWithBloC<LoginBloC> {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;

    DesktopLoginLayout* loginLayout() const { return layout_; }
    LoginField* emailField() const { return email_; }
    LoginField* passwordField() const { return password_; }
    LoginField* codeField() const { return code_; }
    LoginSubmitButton* signInButton() const { return signIn_; }
    LoginSubmitButton* sendCodeButton() const { return sendCode_; }
    LoginLink* forgotPasswordLink() const { return forgot_; }
    QCheckBox* trustedDeviceBox() const { return trustedBox_; }
    QWidget* trustedDeviceRow() const { return trustedRow_; }
    bool trustDevice() const { return trustDevice_; }
    // Whether the second-factor form is the one shown.
    bool showsSecondFactor() const;

    // The service ended the session of `email`: the form says so and keeps
    // the address, ready for the password.
    void showSessionEnded(const QString& email);
    // The note above the sign-in form; hidden when there is none.
    LoginNotice* notice() const { return notice_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildSignInForm();
    QWidget* buildSecondFactorForm();
    void submitSignIn();
    void submitCode();
    void refreshButtons();
    void setTrustDevice(bool trust);
    void openHome();
    void retext();

    TextEditingController* emailText_;
    TextEditingController* passwordText_;
    TextEditingController* codeText_;
    bool trustDevice_ = false;
    bool sessionEnded_ = false;

    DesktopLoginLayout* layout_ = nullptr;
    QStackedWidget* forms_ = nullptr;
    LoginHeader* signInHeader_ = nullptr;
    LoginNotice* notice_ = nullptr;
    QWidget* noticeGap_ = nullptr;
    LoginField* email_ = nullptr;
    LoginField* password_ = nullptr;
    LoginLink* forgot_ = nullptr;
    LoginSubmitButton* signIn_ = nullptr;
    LoginHeader* codeHeader_ = nullptr;
    LoginField* code_ = nullptr;
    QWidget* trustedRow_ = nullptr;
    QCheckBox* trustedBox_ = nullptr;
    TXText* trustedText_ = nullptr;
    LoginSubmitButton* sendCode_ = nullptr;

    Subscription errors_;
    Subscription loading_;
    Subscription twoFactor_;
    Subscription signedIn_;
};
