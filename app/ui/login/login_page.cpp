/*
 * Runs sign-in as two forms in one stack, with the typed text held in three controllers. Any
 * change of text passes through refreshButtons, which decides whether a button has an action.
 * Submitting validates the fields and then calls the bloc. The answers come back on its streams: a
 * message for the snack bar, the busy state, the request for a second factor, and the completed
 * login that opens the home page.
 */
#include "ui/login/login_page.h"

#include "access/device_permission_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/forgot_password/forgot_password.h"
#include "ui/home/home_page.h"
#include "ui/login/desktop_login_layout.h"
#include "ui/login/login_field.h"
#include "ui/login/login_header.h"
#include "ui/login/login_link.h"
#include "ui/login/login_notice.h"
#include "ui/login/login_palette.h"
#include "ui/login/login_submit_button.h"
#include "ui/login/login_svg.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Used both as the field's length limit and as the length that enables the send button, so the two
// can't drift apart.
constexpr int kCodeLength = 6;

// Reads the pointer on each call rather than keeping a reference, so retext() gets the strings in
// force at that moment.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The trusted-device row: a click anywhere on it inverts the choice (the
// check box itself sets it to its new state).
class TrustedDeviceRow : public QWidget {
public:
    // The callback is called without a check, so it must not be empty.
    explicit TrustedDeviceRow(std::function<void()> toggle, QWidget* parent)
        : QWidget(parent), toggle_(std::move(toggle))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the row cancels the click, as with an ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle_();
        event->accept();
    }
    // Accepting the press keeps it from travelling on to the parent widgets.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    std::function<void()> toggle_;
};

// Zero margins and spacing leave the forms' own addSpacing calls and fixed heights in charge of
// the gaps.
QVBoxLayout* formColumn(QWidget* form)
{
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace

LoginPage::LoginPage(QWidget* parent)
    : QWidget(parent),
      StateWithBloC<LoginBloC>("LoginPage"),
      emailText_(new TextEditingController(this)),
      passwordText_(new TextEditingController(this)),
      codeText_(new TextEditingController(this))
{
    setObjectName(QStringLiteral("LoginPage"));
    forms_ = new QStackedWidget();
    // The order matters: sign-in is index 0 and the second factor index 1, and showsSecondFactor()
    // and the two-factor listener test for 1.
    forms_->addWidget(buildSignInForm());
    forms_->addWidget(buildSecondFactorForm());
    layout_ = new DesktopLoginLayout(forms_, this);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(layout_);

    for (auto* text : {emailText_, passwordText_, codeText_})
        connect(text, &TextEditingController::valueChanged, this, &LoginPage::refreshButtons);
    // Needs both submit buttons, so the forms are built before this call and before the listeners
    // below. With empty texts it leaves both buttons without an action.
    refreshButtons();

    errors_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    // Both buttons follow the one loading state, whichever form is in front.
    loading_ = bloc->isLoadingStream().listen([this](const bool& busy) {
        signIn_->setBusy(busy);
        sendCode_->setBusy(busy);
    });
    twoFactor_ = bloc->twoFactorStream().listen([this](const bool& secondFactor) {
        // The switch goes one way: false doesn't bring the sign-in form back, and a repeated true
        // returns here without moving the focus again.
        if (!secondFactor || forms_->currentIndex() == 1) return;
        forms_->setCurrentIndex(1);
        // Focus is set from the event loop, after the stack has changed form. Using code_ as
        // context drops the call if the field is destroyed first.
        QTimer::singleShot(0, code_, [this] { code_->lineEdit()->setFocus(Qt::OtherFocusReason); });
    });
    signedIn_ = bloc->onUserLogin().listen([this](const LoginModel&) { openHome(); });
}

LoginPage::~LoginPage() = default;

// The form is made without a parent; adding it to the stack gives it one.
QWidget* LoginPage::buildSignInForm()
{
    auto* form = new QWidget();
    auto* column = formColumn(form);
    signInHeader_ = new LoginHeader(strings().loginWelcomeBack(), strings().loginSubtitle(), form);
    column->addWidget(signInHeader_);
    notice_ = new LoginNotice(form);
    notice_->hide();
    column->addWidget(notice_);
    // A widget serves as the gap because it can be hidden along with the note. A hidden widget
    // takes no room, while a layout spacing would always stay.
    noticeGap_ = new QWidget(form);
    noticeGap_->setFixedHeight(16);
    noticeGap_->hide();
    column->addWidget(noticeGap_);

    LoginField::Options email;
    email.label = strings().loginEmailLabel();
    email.icon = LoginSvg::kEnvelope;
    email.hint = QStringLiteral("name@company.com");
    email.keyboardType = LoginField::KeyboardType::email;
    email.validator = TXValidator::email();
    email.autofocus = true;
    email_ = new LoginField(emailText_, email, form);
    column->addWidget(email_);
    column->addSpacing(16);

    // Created without a parent: the password field takes it into its label row as the trailing
    // widget.
    forgot_ = new LoginLink(strings().loginForgotShort(), [this] { NavigationUtils::push(this, new ForgotPassword()); });
    LoginField::Options password;
    password.label = strings().password();
    password.icon = LoginSvg::kPadlock;
    password.hint = QStringLiteral("••••••••");
    password.trailing = forgot_;
    password.obscure = true;
    password.validator = TXValidator::password();
    // Enter here runs the same submit as the button. The e-mail field has no such handler, so
    // Enter there submits nothing.
    password.onSubmit = [this] { submitSignIn(); };
    password_ = new LoginField(passwordText_, password, form);
    column->addWidget(password_);
    column->addSpacing(24);

    signIn_ = new LoginSubmitButton(strings().loginSignIn(), form);
    column->addWidget(signIn_);
    return form;
}

QWidget* LoginPage::buildSecondFactorForm()
{
    auto* form = new QWidget();
    auto* column = formColumn(form);
    codeHeader_ = new LoginHeader(strings().twoFactor(), strings().twoFactorInfo(), form);
    column->addWidget(codeHeader_);

    LoginField::Options code;
    code.label = strings().code();
    code.keyboardType = LoginField::KeyboardType::number;
    code.validator = TXValidator::validateTwoFactorAuthCode();
    code.onSubmit = [this] { submitCode(); };
    code.code = true;
    code.maxLength = kCodeLength;
    code_ = new LoginField(codeText_, code, form);
    column->addWidget(code_);
    column->addSpacing(14);

    trustedRow_ = new TrustedDeviceRow([this] { setTrustDevice(!trustDevice_); }, form);
    auto* row = new QHBoxLayout(trustedRow_);
    // The 5 at the sides equals the ring room of LoginField, which lines the check box up with the
    // left edge of the code box.
    row->setContentsMargins(5, 4, 5, 4);
    row->setSpacing(8);
    trustedBox_ = new QCheckBox(trustedRow_);
    QPalette palette = trustedBox_->palette();
    palette.setColor(QPalette::Highlight, LoginPalette::focus());
    trustedBox_->setPalette(palette);
    // Clicking the box reports its new state here, while clicking the row asks for the opposite of
    // trustDevice_. Both end in setTrustDevice.
    connect(trustedBox_, &QCheckBox::toggled, this, [this](bool checked) { setTrustDevice(checked); });
    row->addWidget(trustedBox_);
    TXText::Style style;
    style.size = 13;
    style.color = LoginPalette::secondaryText();
    trustedText_ = new TXText(strings().isTrustedDevice(), style, trustedRow_);
    row->addWidget(trustedText_, 1);
    column->addWidget(trustedRow_);
    column->addSpacing(20);

    sendCode_ = new LoginSubmitButton(strings().sendCode(), form);
    column->addWidget(sendCode_);
    return form;
}

bool LoginPage::showsSecondFactor() const
{
    return forms_->currentIndex() == 1;
}

// sessionEnded_ records that the note is in use, so that retext() translates it too. The address
// goes into the controller, not straight into the field.
void LoginPage::showSessionEnded(const QString& email)
{
    sessionEnded_ = true;
    notice_->setText(strings().sessionEnded());
    notice_->show();
    noticeGap_->show();
    emailText_->setText(email);
}

// An empty function is how a button is told to be disabled. Spaces around an e-mail don't count,
// but in a password they do: an e-mail of two spaces keeps the button off, a password of two
// spaces doesn't.
void LoginPage::refreshButtons()
{
    const bool canSignIn = !emailText_->text().trimmed().isEmpty() && !passwordText_->text().isEmpty();
    signIn_->setAction(canSignIn ? std::function<void()>([this] { submitSignIn(); }) : std::function<void()>());
    // The length must match exactly: five characters leave the button off, six turn it on.
    const bool canSendCode = codeText_->text().size() == kCodeLength;
    sendCode_->setAction(canSendCode ? std::function<void()>([this] { submitCode(); }) : std::function<void()>());
}

void LoginPage::submitSignIn()
{
    // Every field shows its message, not only the first one in error.
    const bool emailValid = !email_->validate().has_value();
    // Kept as a separate statement because joining the two validate() calls with && would skip
    // this one after a bad e-mail.
    const bool passwordValid = !password_->validate().has_value();
    if (emailValid && passwordValid) bloc->login(emailText_->text(), passwordText_->text());
}

void LoginPage::submitCode()
{
    // An empty result from validate() means valid. The trust choice is read at this moment, so it
    // can change until the code is sent.
    if (!code_->validate()) bloc->validateTwoFactorCode(codeText_->text(), trustDevice_);
}

// Keeps trustDevice_ and the check box equal, whichever was changed first. After a click on the
// box they already agree; after a click on the row the box is still behind and is set here.
void LoginPage::setTrustDevice(bool trust)
{
    trustDevice_ = trust;
    if (trustedBox_->isChecked() != trust) {
        // Without the blocker, setChecked would emit toggled and call this method again.
        const QSignalBlocker blocker(trustedBox_);
        trustedBox_->setChecked(trust);
    }
}

void LoginPage::openHome()
{
    auto permissions = Injector::instance()->getDependency<DevicePermissionManager>();
    // A refused permission leaves the sign-in page in place.
    if (!permissions->requestPermission()) return;
    NavigationUtils::pushReplacement(this, new HomePage());
}

// Repeats the localized texts set by the two build methods, so a new one there needs a line here
// as well. The field hints are fixed literals and aren't touched.
void LoginPage::retext()
{
    signInHeader_->setTexts(strings().loginWelcomeBack(), strings().loginSubtitle());
    email_->setLabel(strings().loginEmailLabel());
    password_->setLabel(strings().password());
    forgot_->setText(strings().loginForgotShort());
    signIn_->setLabel(strings().loginSignIn());
    codeHeader_->setTexts(strings().twoFactor(), strings().twoFactorInfo());
    code_->setLabel(strings().code());
    trustedText_->setText(strings().isTrustedDevice());
    sendCode_->setLabel(strings().sendCode());
    if (sessionEnded_) notice_->setText(strings().sessionEnded());
    // A message already shown under a field stays in the language it was
    // shown in until the field is checked again.
}

void LoginPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt delivers this event when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange) retext();
}
