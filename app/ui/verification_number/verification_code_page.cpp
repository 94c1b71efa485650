/*
 * Builds the code form and ties it to VerificationCodeBloC. Two busy streams set the page's flags,
 * and refreshButtons() turns those into spinners and into whether Verify has an action. Verify
 * sends the typed code with the number the page was opened for, Resend only that number. An
 * accepted code closes the page with true, while errors appear as snack bars.
 */
#include "ui/verification_number/verification_code_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/masked_text_input_formatter.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/sheet_page_parts.h"

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kFieldWidth = 300;

const StringsBase& strings()
{
    // The pointer is read at each call, so retext() gets the strings that are current by then.
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

VerificationCodePage::VerificationCodePage(const QString& phoneNumber, QWidget* parent)
    : QWidget(parent),
      StateWithBloC<VerificationCodeBloC>("VerificationCodePage"),
      phoneNumber_(phoneNumber),
      code_(new TextEditingController(this))
{
    setObjectName(QStringLiteral("VerificationCodePage"));
    QVBoxLayout* column = SheetPageParts::frame(this);
    // The column's parent is the widget the rows belong to, so the rows below are made for it
    // rather than for the page.
    QWidget* body = column->parentWidget();
    title_ = SheetPageParts::title(strings().confirmVerificationCode(), true, body);
    column->addWidget(title_);

    TXTextField::Options options;
    options.inputType = TXTextField::InputType::phone;
    options.inputFormatter = {std::make_shared<MaskedTextInputFormatter>(QStringLiteral("000000"), QString())};
    // An empty box fails this validator, which keeps verify() from asking the controller.
    options.validator = TXValidator::required();
    // The hint is the field's label: it shows in the empty box.
    field_ = new TXTextField(code_, strings().enterCodeHint(), options, body);
    field_->setFixedWidth(kFieldWidth);
    column->addWidget(field_, 0, Qt::AlignHCenter);
    info_ = SheetPageParts::paragraph(strings().verificationCodeInfo(), true, body);
    column->addWidget(info_);

    verify_ = new TXButton([this] { verify(); }, strings().verify());
    verifySlot_ = SheetPageParts::buttonWithSpinner(verify_, body);
    column->addWidget(verifySlot_);
    resend_ = new TXButton([this] { resend(); }, strings().resendCode());
    resend_->setBackgroundSlot(&QuorvixColors::secondary);
    resendSlot_ = SheetPageParts::buttonWithSpinner(resend_, body);
    column->addWidget(resendSlot_);
    info2_ = SheetPageParts::paragraph(strings().verificationCodeInfo2(), true, body);
    column->addWidget(info2_);
    column->addStretch(1);

    // The subscriptions come after the widgets: a stream may replay its latest value while
    // listen() runs, and refreshButtons() already needs both slots and the Verify button.
    errors_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    loading_ = bloc->isLoadingStream().listen([this](const bool& busy) {
        resending_ = busy;
        refreshButtons();
    });
    verifyingSub_ = bloc->verifyingStream().listen([this](const bool& running) {
        verifying_ = running;
        refreshButtons();
    });
    result_ = bloc->resultStream().listen([this](const bool& accepted) {
        // A false result leaves the page open for another try; its message arrives through the
        // error stream.
        if (accepted) NavigationUtils::pop(this, true);
    });
}

VerificationCodePage::~VerificationCodePage() = default;

bool VerificationCodePage::verifying() const
{
    return verifying_;
}

bool VerificationCodePage::resending() const
{
    return resending_;
}

// A spinner takes each button's place while its request runs; Verify waits
// while a new code is being sent, Resend stays available while a code is
// checked.
void VerificationCodePage::refreshButtons()
{
    // Index 0 is the button and 1 its spinner. While only a check runs, the Verify slot is at 1
    // and the Resend slot at 0.
    verifySlot_->setCurrentIndex(verifying_ ? 1 : 0);
    resendSlot_->setCurrentIndex(resending_ ? 1 : 0);
    // An empty function takes the action away during a resend, in line with the controller, which
    // ignores a check while it is loading. The action is given back on the next refresh after the
    // resend ends.
    verify_->setAction(resending_ ? std::function<void()>() : std::function<void()>([this] { verify(); }));
}

void VerificationCodePage::verify()
{
    // A result from validate() that tests true is a complaint about the input, hence the negation:
    // the check starts only without one.
    if (!field_->validate()) bloc->verifyPhoneNumberWithCode(phoneNumber_, code_->text());
}

// A new code needs no code typed.
void VerificationCodePage::resend()
{
    bloc->sendPhoneNumberToVerify(phoneNumber_);
}

void VerificationCodePage::retext()
{
    // Each string the constructor takes from strings() is set again here; one added there and left
    // out here would stay in the old language.
    title_->setText(strings().confirmVerificationCode());
    // The hint was passed as the field's label, so it is renewed through setLabel().
    field_->setLabel(strings().enterCodeHint());
    info_->setText(strings().verificationCodeInfo());
    verify_->setText(strings().verify());
    resend_->setText(strings().resendCode());
    info2_->setText(strings().verificationCodeInfo2());
}

void VerificationCodePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this event when a translator is installed or removed, and the page then renews its
    // texts in place, keeping the typed code.
    if (event->type() == QEvent::LanguageChange) retext();
}

void VerificationCodePage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
