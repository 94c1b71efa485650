/*
 * Collects the data of a bank account for a payment and closes with a result. isPersonal_ steers
 * the page: showAccountType derives the checked option and the visible fields from it, pressNext
 * picks the fields to check by it, and values() writes it into the result. The constructor builds
 * the widgets, fills them from an earlier payment if there is one, and only then shows the account
 * type. NEXT and Cancel both leave through NavigationUtils::pop, with values of different types.
 */
#include "ui/billing/new_payment/new_ach_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/text/tx_text.h"
#include "ui/billing/billing_check_row.h"
#include "ui/billing/new_payment/payment_form_footer.h"
#include "ui/billing/billing_view_parts.h"
#include "ui/billing/new_payment/payment_fields.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/sheet_page_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// Used in both directions: compared with the account type of an incoming payment and written into
// the result, so both sides must keep the same spelling.
const QString kPersonal = QStringLiteral("personal");
// The service's own spelling.
const QString kBusiness = QStringLiteral("bussines");

// Serves the company name as well as the two personal names; required() applies only while the
// field is among those checked by pressNext.
TXTextField::Options nameField()
{
    TXTextField::Options o;
    o.inputType = TXTextField::InputType::name;
    o.inputCapitalization = TXTextField::Capitalization::words;
    o.validator = TXValidator::required();
    return o;
}

// The input type is plain text, so it is the formatter that limits the input to digits. The caller
// gives the length, 9 for the routing number and 17 for the account number.
TXTextField::Options digitsField(int maxLength, TXValidator::Validator validator)
{
    TXTextField::Options o;
    o.inputType = TXTextField::InputType::text;
    o.maxLength = maxLength;
    o.inputFormatter = {std::make_shared<PaymentFields::DigitsOnlyFormatter>()};
    o.validator = std::move(validator);
    return o;
}

}  // namespace

AccountTypeOption::AccountTypeOption(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    setText(label);
    // A checkable button flips its own state on a click, before clicked() is emitted.
    // showAccountType() then sets both options explicitly, which keeps exactly one of them
    // checked.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize AccountTypeOption::sizeHint() const
{
    // The 40 covers the 32 before the label, made up of the 24 icon and a gap of 8, and 8 to spare
    // after it. These numbers must agree with paintEvent.
    return {QFontMetrics(DesktopUI::font(14)).horizontalAdvance(text()) + 40, 32};
}

void AccountTypeOption::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred vertically: at the hinted height of 32 the icon starts at y = 4.
    const QRectF icon(0, (height() - 24) / 2.0, 24, 24);
    (isChecked() ? BillingViewParts::checkCircleGlyph() : BillingViewParts::emptyCircleGlyph())
        .paint(p, icon, isChecked() ? c.primary : c.textSecondary);
    p.setFont(DesktopUI::font(14));
    p.setPen(c.textPrimary);
    p.drawText(QRectF(32, 0, width() - 32, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// The payment is taken by value, so the wipe at the end of the prefill works on the page's own
// copy and leaves the caller's object as it is.
NewACHPage::NewACHPage(std::optional<InvoicePaymentModel> payment, QWidget* parent)
    : QWidget(parent),
      firstNameText_(new TextEditingController(this)),
      lastNameText_(new TextEditingController(this)),
      companyText_(new TextEditingController(this)),
      routingText_(new TextEditingController(this)),
      accountText_(new TextEditingController(this))
{
    setObjectName(QStringLiteral("NewACHPage"));
    QVBoxLayout* column = SheetPageParts::frame(this);
    QWidget* body = column->parentWidget();
    title_ = SheetPageParts::title(strings().newAch(), false, body);
    column->addWidget(title_);

    auto* typeRow = new QHBoxLayout();
    typeRow->setSpacing(18);
    TXText::Style labelStyle;
    labelStyle.size = 14;
    labelStyle.weight = 600;
    accountTypeLabel_ = new TXText(strings().accountType(), labelStyle, body);
    typeRow->addWidget(accountTypeLabel_);
    // The option names are the same in every language.
    personal_ = new AccountTypeOption(QStringLiteral("Personal"), body);
    business_ = new AccountTypeOption(QStringLiteral("Business"), body);
    // clicked() is used and not toggled(), because setChecked() emits toggled() and would call
    // back into the switch.
    connect(personal_, &QAbstractButton::clicked, this, [this] { toggleAccountType(); });
    connect(business_, &QAbstractButton::clicked, this, [this] { toggleAccountType(); });
    typeRow->addWidget(personal_);
    typeRow->addWidget(business_);
    typeRow->addStretch(1);
    column->addLayout(typeRow);

    firstName_ = new TXTextField(firstNameText_, strings().firstName(), nameField(), body);
    column->addWidget(firstName_);
    lastName_ = new TXTextField(lastNameText_, strings().lastName(), nameField(), body);
    column->addWidget(lastName_);
    company_ = new TXTextField(companyText_, strings().companyName(), nameField(), body);
    column->addWidget(company_);
    routing_ = new TXTextField(routingText_, strings().routingNumber(), digitsField(9, PaymentFields::routingNumber()),
                               body);
    column->addWidget(routing_);
    account_ = new TXTextField(accountText_, strings().accountNumber(),
                               digitsField(17, PaymentFields::accountNumber()), body);
    PaymentFields::markSensitive(account_);
    column->addWidget(account_);

    // The footer's check rows are read by values() and its labels renewed by retext(), so it has
    // to exist before either runs.
    footer_ = PaymentFormFooter::add(column, body, [this] { pressCancel(); }, [this] { pressNext(); });
    column->addStretch(1);

    if (payment) {
        firstNameText_->setText(payment->achFirstName);
        lastNameText_->setText(payment->achLastName);
        companyText_->setText(payment->achCompanyName);
        routingText_->setText(payment->achRouteNumber);
        accountText_->setText(payment->achAccountNumber);
        // Any text other than "personal", an empty one included, selects the business form.
        // Without a payment the page starts as personal.
        isPersonal_ = payment->achAccountType == kPersonal;
        footer_.prefill(*payment);
        // Wiped last, after the fields and the footer have taken what they need.
        payment->wipe();
    }
    // Needed with and without a payment, since until now neither the options nor the visibility of
    // the fields follow isPersonal_.
    showAccountType();
}

NewACHPage::~NewACHPage()
{
    // The controllers are children of the page and are deleted only after this body, so they can
    // still be emptied.
    for (TextEditingController* text : {firstNameText_, lastNameText_, companyText_, routingText_, accountText_})
        text->clear();
}

void NewACHPage::toggleAccountType()
{
    // With Personal chosen, a click on either option leads to Business, and the next click on
    // either leads back.
    isPersonal_ = !isPersonal_;
    showAccountType();
}

void NewACHPage::showAccountType()
{
    personal_->setChecked(isPersonal_);
    business_->setChecked(!isPersonal_);
    // Hidden fields keep their text, so switching to the other type and back loses nothing typed.
    firstName_->setVisible(isPersonal_);
    lastName_->setVisible(isPersonal_);
    company_->setVisible(!isPersonal_);
}

AchFormValues NewACHPage::values() const
{
    AchFormValues v;
    v.achAccountType = isPersonal_ ? kPersonal : kBusiness;
    v.achFirstName = firstNameText_->text();
    v.achLastName = lastNameText_->text();
    // A company name typed before a switch to personal is left out here. First and last name go
    // out as they stand for both types.
    v.achCompanyName = isPersonal_ ? QString() : companyText_->text();
    v.achRouteNumber = routingText_->text();
    v.achAccountNumber = accountText_->text();
    v.isPersonal = isPersonal_;
    v.persist = footer_.persist->isChecked();
    v.useAlways = footer_.useAlways->isChecked();
    return v;
}

void NewACHPage::pressNext()
{
    bool valid = true;
    // Only visible fields are checked. A hidden empty name would fail its required() rule and
    // block NEXT with a message nobody can see.
    QList<TXTextField*> shown{routing_, account_};
    if (isPersonal_) shown << firstName_ << lastName_;
    else shown << company_;
    // A true value from validate() means a failure; the loop goes on so that each shown field is
    // checked.
    for (TXTextField* field : shown)
        if (field->validate()) valid = false;
    if (!valid) return;
    // The result travels as a QVariant holding AchFormValues, while Cancel gives a string, so the
    // receiver can tell them apart by type.
    NavigationUtils::pop(this, QVariant::fromValue(values()));
}

void NewACHPage::pressCancel()
{
    NavigationUtils::pop(this, kCancel);
}

// The two option names are left out because they do not depend on the language.
void NewACHPage::retext()
{
    title_->setText(strings().newAch());
    accountTypeLabel_->setText(strings().accountType());
    firstName_->setLabel(strings().firstName());
    lastName_->setLabel(strings().lastName());
    company_->setLabel(strings().companyName());
    routing_->setLabel(strings().routingNumber());
    account_->setLabel(strings().accountNumber());
    footer_.retext();
}

void NewACHPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retext();
    QWidget::changeEvent(event);
}

void NewACHPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour is looked up at each paint, so a changed theme shows with the next repaint.
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
