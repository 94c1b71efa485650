/*
 * Builds the six card fields and keeps the typed text in one controller per field, which the owner
 * reads through the getters. Each field gets its input rules and its validator when it is
 * constructed, and validate() later runs them all. A language change goes through retext(), which
 * renews labels and the hint but leaves the typed text alone. The destructor empties the
 * controllers.
 */
#include "ui/billing/new_payment/card_fields_form.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/input/masked_text_input_formatter.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/text/tx_text.h"
#include "ui/billing/new_payment/payment_fields.h"

#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// Both name fields share these rules and differ only in the permitted length.
TXTextField::Options nameOptions(int maxLength)
{
    TXTextField::Options o;
    o.inputType = TXTextField::InputType::name;
    o.inputCapitalization = TXTextField::Capitalization::words;
    o.maxLength = maxLength;
    o.validator = TXValidator::required();
    return o;
}

}  // namespace

// The controllers are created before the body runs because each field takes its own on
// construction. They are children of the form, so they are still alive in the destructor's body,
// where clear() uses them.
CardFieldsForm::CardFieldsForm(QWidget* parent)
    : QWidget(parent),
      firstNameText_(new TextEditingController(this)),
      lastNameText_(new TextEditingController(this)),
      numberText_(new TextEditingController(this)),
      cvvText_(new TextEditingController(this)),
      expiryText_(new TextEditingController(this)),
      zipText_(new TextEditingController(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    firstName_ = new TXTextField(firstNameText_, strings().firstName(), nameOptions(PaymentFields::kFirstNameMax), this);
    column->addWidget(firstName_);
    lastName_ = new TXTextField(lastNameText_, strings().lastName(), nameOptions(PaymentFields::kLastNameMax), this);
    column->addWidget(lastName_);

    TXTextField::Options number;
    number.inputType = TXTextField::InputType::number;
    number.maxLength = PaymentFields::kCardNumberMax;
    number.inputFormatter = {std::make_shared<PaymentFields::DigitsOnlyFormatter>()};
    number.validator = PaymentFields::cardNumber();
    number_ = new TXTextField(numberText_, strings().cardNumber(), number, this);
    // The number and the security code are both marked; the other four fields are not.
    PaymentFields::markSensitive(number_);
    column->addWidget(number_);

    // The security code and the expiry share a row; the postal code has the next.
    auto* row = new QGridLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setHorizontalSpacing(14);
    row->setVerticalSpacing(4);
    TXTextField::Options cvv;
    cvv.inputType = TXTextField::InputType::phone;
    cvv.isPasswordField = true;
    // No maxLength is set for this field. The mask with its four places bounds the length, which
    // is enough for security codes of three or four digits.
    cvv.inputFormatter = {std::make_shared<PaymentFields::DigitsOnlyFormatter>(),
                          std::make_shared<MaskedTextInputFormatter>(QStringLiteral("0000"), QString())};
    cvv.validator = PaymentFields::securityCode();
    cvv_ = new TXTextField(cvvText_, strings().cvv(), cvv, this);
    PaymentFields::markSensitive(cvv_);
    row->addWidget(cvv_, 0, 0, Qt::AlignTop);

    TXTextField::Options expiry;
    expiry.inputType = TXTextField::InputType::number;
    expiry.hint = strings().mmyy();
    // The digit filter is given the same slash that the mask uses as its separator, since a
    // complete text such as "01/26" contains one. The mask has two places for the month and two
    // for the year.
    expiry.inputFormatter = {std::make_shared<PaymentFields::DigitsOnlyFormatter>(QStringLiteral("/")),
                             std::make_shared<MaskedTextInputFormatter>(QStringLiteral("00/00"), QStringLiteral("/"))};
    expiry.validator = PaymentFields::expiration();
    expiry_ = new TXTextField(expiryText_, strings().expirationDate(), expiry, this);
    // The box puts the field and its example into a single grid cell.
    auto* expiryBox = new QWidget(this);
    auto* expiryColumn = new QVBoxLayout(expiryBox);
    expiryColumn->setContentsMargins(0, 0, 0, 0);
    expiryColumn->setSpacing(2);
    expiryColumn->addWidget(expiry_);
    TXText::Style small;
    small.size = 11;
    small.themeColor = &QuorvixColors::divider;
    expiryExample_ = new TXText(QStringLiteral("E: 01/26"), small, expiryBox);
    expiryColumn->addWidget(expiryExample_);
    // Aligned to the top because this cell is taller by the example line; otherwise the security
    // code beside it could sit at another height.
    row->addWidget(expiryBox, 0, 1, Qt::AlignTop);

    TXTextField::Options zip;
    zip.inputType = TXTextField::InputType::number;
    zip.validator = TXValidator::required();
    zip_ = new TXTextField(zipText_, strings().zipCode(), zip, this);
    row->addWidget(zip_, 1, 0, Qt::AlignTop);
    // 30 % and 35 % of the width; the rest stays free.
    row->setColumnStretch(0, 30);
    row->setColumnStretch(1, 35);
    // No widget stands in the third column. Without its stretch the first two would divide the
    // whole width between them, 30 to 35.
    row->setColumnStretch(2, 35);
    column->addLayout(row);
}

// Runs before QWidget's destructor deletes the child controllers, so the text can still be cleared
// here.
CardFieldsForm::~CardFieldsForm()
{
    clear();
}

bool CardFieldsForm::validate()
{
    bool valid = true;
    // A field's validate() gives a true value when the field fails. The loop does not stop at the
    // first failure: with two bad fields, both are checked and both can show their message.
    for (TXTextField* field : fields())
        if (field->validate()) valid = false;
    return valid;
}

void CardFieldsForm::clear()
{
    for (TextEditingController* text : {firstNameText_, lastNameText_, numberText_, cvvText_, expiryText_, zipText_})
        text->clear();
}

// Labels are handed over as plain text, so they have to be set again after a language change. The
// example under the expiry is a fixed text and needs no renewal.
void CardFieldsForm::retext()
{
    firstName_->setLabel(strings().firstName());
    lastName_->setLabel(strings().lastName());
    number_->setLabel(strings().cardNumber());
    cvv_->setLabel(strings().cvv());
    expiry_->setLabel(strings().expirationDate());
    expiry_->setHint(strings().mmyy());
    zip_->setLabel(strings().zipCode());
}

void CardFieldsForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retext();
    // The base class gets every change event, including the language change handled above.
    QWidget::changeEvent(event);
}
