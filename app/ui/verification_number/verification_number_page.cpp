/*
 * Builds the number form and connects it to its controller. submit() validates the field and
 * starts the request; the outcome returns through three subscriptions, which show an error, switch
 * the send button's slot, or close the page with the field's text. The busy state has no member of
 * its own: it is the current index of sendSlot_. Texts set in the constructor are set again by
 * retext() when the language changes, so a text added in one place is needed in the other.
 */
#include "ui/verification_number/verification_number_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/masked_text_input_formatter.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/kit_font.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/sheet_page_parts.h"

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Looks the table up on each call, so retext() gets the texts in force at that moment. The pointer
// must be set before a page is built.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The North American country code in front of the number.
QIcon plusOne(const QColor& color)
{
    // 40 x 40 device pixels at a ratio of 2 give a 20 x 20 logical area, so the text is drawn in
    // logical coordinates and stays sharp on dense screens.
    QPixmap pixmap(QSize(20, 20) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(KitFont::font(13, 600));
    p.setPen(color);
    p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("+1"));
    // Painting has to end before the icon takes its copy of the pixmap.
    p.end();
    return QIcon(pixmap);
}

}  // namespace

VerificationNumberPage::VerificationNumberPage(std::optional<QString> phoneNumber, QWidget* parent)
    : QWidget(parent),
      StateWithBloC<VerificationNumberBloC>("VerificationNumberPage"),
      // Shown as given, not passed through the mask.
      number_(new TextEditingController(phoneNumber.value_or(QString()), this))
{
    setObjectName(QStringLiteral("VerificationNumberPage"));
    QVBoxLayout* column = SheetPageParts::frame(this);
    QWidget* body = column->parentWidget();
    title_ = SheetPageParts::title(strings().yourMobileNumber(), false, body);
    column->addWidget(title_);
    info1_ = SheetPageParts::paragraph(strings().yourMobileNumberInfo1(), false, body);
    column->addWidget(info1_);

    TXTextField::Options options;
    options.inputType = TXTextField::InputType::phone;
    options.inputFormatter = {std::make_shared<MaskedTextInputFormatter>(QStringLiteral("000-000-0000"),
                                                                         QStringLiteral("-"))};
    options.validator = TXValidator::requiredPhone();
    options.prefixIcon = plusOne(QuorvixColorsX::colors(this).textSecondary);
    // The hint is the field's label: it shows in the empty box.
    field_ = new TXTextField(number_, strings().yourNumberHint(), options, body);
    column->addWidget(field_);
    // The colour is painted into the pixmap, so a new theme needs a newly drawn icon. With the
    // page as context object, the connection ends when the page is destroyed.
    connect(&AnimatedAppTheme::instance(), &AnimatedAppTheme::themeApplied, this,
            [this] { field_->setPrefixIcon(plusOne(QuorvixColorsX::colors(this).textSecondary)); });

    info2_ = SheetPageParts::paragraph(strings().yourMobileNumberInfo2(), false, body);
    column->addWidget(info2_);
    send_ = new TXButton([this] { submit(); }, strings().send());
    sendSlot_ = SheetPageParts::buttonWithSpinner(send_, body);
    column->addWidget(sendSlot_);
    info3_ = SheetPageParts::paragraph(strings().yourMobileNumberInfo3(), false, body);
    column->addWidget(info3_);
    column->addStretch(1);

    // The subscriptions come last because their handlers use sendSlot_ and number_, which must
    // exist even if a stream delivers a value during listen().
    errors_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    // Index 1 is the busy side of the slot and index 0 the button; busy() relies on the same
    // numbering.
    loading_ = bloc->isLoadingStream().listen([this](const bool& busy) { sendSlot_->setCurrentIndex(busy ? 1 : 0); });
    result_ = bloc->resultStream().listen([this](const bool& accepted) {
        if (accepted) NavigationUtils::pop(this, number_->text());
    });
}

VerificationNumberPage::~VerificationNumberPage() = default;

bool VerificationNumberPage::busy() const
{
    return sendSlot_->currentIndex() == 1;
}

void VerificationNumberPage::submit()
{
    // The request goes out only when validate() returns an empty or false result, so a result that
    // tests true means the input was refused.
    if (!field_->validate()) bloc->sendPhoneNumberToVerify(number_->text());
}

void VerificationNumberPage::retext()
{
    title_->setText(strings().yourMobileNumber());
    info1_->setText(strings().yourMobileNumberInfo1());
    field_->setLabel(strings().yourNumberHint());
    info2_->setText(strings().yourMobileNumberInfo2());
    send_->setText(strings().send());
    info3_->setText(strings().yourMobileNumberInfo3());
}

void VerificationNumberPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void VerificationNumberPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour is looked up on each paint, so a theme change needs no stored brush to be updated
    // here.
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
