#include "ui/forgot_password/forgot_password.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/sheet_page_parts.h"

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

ForgotPassword::ForgotPassword(QWidget* parent)
    : QWidget(parent), StateWithBloC<ForgotPasswordBloC>("ForgotPassword"), email_(new TextEditingController(this))
{
    setObjectName(QStringLiteral("ForgotPassword"));
    QVBoxLayout* column = SheetPageParts::frame(this);
    QWidget* body = column->parentWidget();
    title_ = SheetPageParts::title(strings().resetPasswordRequest(), false, body);
    column->addWidget(title_);
    info1_ = SheetPageParts::paragraph(strings().resetPasswordRequestInfo1(), false, body);
    column->addWidget(info1_);

    TXTextField::Options options;
    options.inputType = TXTextField::InputType::emailAddress;
    options.validator = TXValidator::email();
    // The hint is the field's label: it shows in the empty box.
    field_ = new TXTextField(email_, strings().typeEmailHint(), options, body);
    column->addWidget(field_);

    send_ = new TXButton([this] { submit(); }, strings().send());
    sendSlot_ = SheetPageParts::buttonWithSpinner(send_, body);
    column->addWidget(sendSlot_);

    info2_ = SheetPageParts::paragraph(strings().resetPasswordRequestInfo2(), false, body);
    column->addWidget(info2_);
    column->addStretch(1);

    errors_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    loading_ = bloc->isLoadingStream().listen([this](const bool& busy) { sendSlot_->setCurrentIndex(busy ? 1 : 0); });
    sent_ = bloc->requestSentStream().listen([this](const bool& sent) {
        if (!sent) return;
        AppToast::Options toast;
        toast.toastLength = AppToast::Length::longLength;
        toast.gravity = ToastView::Gravity::bottom;
        AppToast::showToast(strings().forgotPasswordNotification(), toast);
        NavigationUtils::pop(this);
    });
}

ForgotPassword::~ForgotPassword() = default;

bool ForgotPassword::busy() const
{
    return sendSlot_->currentIndex() == 1;
}

void ForgotPassword::submit()
{
    if (!field_->validate()) bloc->resetPasswordRequest(email_->text());
}

void ForgotPassword::retext()
{
    title_->setText(strings().resetPasswordRequest());
    info1_->setText(strings().resetPasswordRequestInfo1());
    field_->setLabel(strings().typeEmailHint());
    send_->setText(strings().send());
    info2_->setText(strings().resetPasswordRequestInfo2());
}

void ForgotPassword::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void ForgotPassword::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
