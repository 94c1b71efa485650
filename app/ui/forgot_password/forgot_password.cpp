#include "ui/forgot_password/forgot_password.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

TXText* paragraph(const QString& text, QWidget* parent)
{
    TXText::Style style;
    style.size = 14;
    style.themeColor = &QuorvixColors::textSecondary;
    return new TXText(text, style, parent);
}

}  // namespace

ForgotPassword::ForgotPassword(QWidget* parent)
    : QWidget(parent), StateWithBloC<ForgotPasswordBloC>("ForgotPassword"), email_(new TextEditingController(this))
{
    setObjectName(QStringLiteral("ForgotPassword"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new DesktopPageBar(this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(14);

    TXText::Style titleStyle;
    titleStyle.size = 20;
    titleStyle.weight = 700;
    title_ = new TXText(strings().resetPasswordRequest(), titleStyle, body);
    column->addWidget(title_);
    info1_ = paragraph(strings().resetPasswordRequestInfo1(), body);
    column->addWidget(info1_);

    TXTextField::Options options;
    options.inputType = TXTextField::InputType::emailAddress;
    options.validator = TXValidator::email();
    // The hint is the field's label: it shows in the empty box.
    field_ = new TXTextField(email_, strings().typeEmailHint(), options, body);
    column->addWidget(field_);

    sendSlot_ = new QStackedWidget(body);
    send_ = new TXButton([this] { submit(); }, strings().send(), sendSlot_);
    sendSlot_->addWidget(send_);
    auto* spinnerBox = new QWidget(sendSlot_);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(
        new CircularProgress(28, 3, [this] { return QuorvixColorsX::colors(this).primary; }, spinnerBox), 0,
        Qt::AlignCenter);
    sendSlot_->addWidget(spinnerBox);
    sendSlot_->setFixedHeight(send_->sizeHint().height());
    column->addWidget(sendSlot_);

    info2_ = paragraph(strings().resetPasswordRequestInfo2(), body);
    column->addWidget(info2_);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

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
