#pragma once

#include "ui/base/input/text_input_formatter.h"
#include "ui/base/input/tx_validator.h"

#include <QString>

#include <memory>

class TXTextField;

// The checks and input rules of the card and bank-account fields, shared by
// the card form, the bank-account form and the new-payment-method page.
// Every check answers "This field is required" for an empty field first.
namespace PaymentFields {

// A card number has 13 to 19 digits.
constexpr int kCardNumberMin = 13;
constexpr int kCardNumberMax = 19;
constexpr int kFirstNameMax = 20;
constexpr int kLastNameMax = 30;

TXValidator::Validator cardNumber();
// "MM/YY" with a month from 01 to 12.
TXValidator::Validator expiration();
// 3 or 4 digits.
TXValidator::Validator securityCode();
// 9 digits.
TXValidator::Validator routingNumber();
// 4 to 17 digits.
TXValidator::Validator accountNumber();

// Refuses an edit whose text holds a character outside `allowed` (digits,
// plus the characters of `extra`): the field keeps its text.
class DigitsOnlyFormatter : public TextInputFormatter {
public:
    explicit DigitsOnlyFormatter(QString extra = QString()) : extra_(std::move(extra)) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override;

private:
    QString extra_;
};

// Tells input methods that the field's text is secret: nothing predicted,
// learnt or offered again (card numbers, security codes, account numbers).
void markSensitive(TXTextField* field);

// The card number as the review shows it: "**** " and its last four digits.
QString maskedCardNumber(const QString& number);
// A bank account number as the review shows it: "**** " and its last four.
QString maskedAccountNumber(const QString& number);
// The security code is never shown, not even its length.
QString maskedSecurityCode();

}  // namespace PaymentFields
