/*
 * Supplies the validators, the input filter and the masking for payment fields. The number checks
 * share digitsCheck(), which turns a length range and a message into a closure, while the
 * expiration date has a pattern of its own. The filter acts on an edit as it is made, the
 * validators on the finished text, and the masks on what is shown afterwards.
 */
#include "ui/billing/new_payment/payment_fields.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/input/tx_text_field.h"

#include <QRegularExpression>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// Accepts ASCII digits only, unlike QChar::isDigit(), which also takes those of other scripts. An
// empty text passes, so digitsCheck() tests for that first.
bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Required, then `valid`, else the message `invalid` gives.
TXValidator::Validator digitsCheck(int min, int max, QString (StringsBase::*invalid)() const)
{
    // The message is looked up when the check runs, so it follows a change of language. With the
    // range 3 to 4, "12" is too short and "12a" fails on its letter, while "123" passes.
    return [min, max, invalid](const QString& value) -> std::optional<QString> {
        if (value.isEmpty()) return strings().requiredField();
        if (!allDigits(value) || value.size() < min || value.size() > max) return (strings().*invalid)();
        return std::nullopt;
    };
}

QString lastFour(const QString& text)
{
    return QStringLiteral("**** ") + text.right(4);
}

}  // namespace

namespace PaymentFields {

TXValidator::Validator cardNumber()
{
    return digitsCheck(kCardNumberMin, kCardNumberMax, &StringsBase::invalidCardNumber);
}

TXValidator::Validator expiration()
{
    return [](const QString& value) -> std::optional<QString> {
        if (value.isEmpty()) return strings().requiredField();
        // Static, so the pattern is built once for all calls. "07/29" matches; "7/29" and "13/29"
        // do not.
        static const QRegularExpression form(QStringLiteral("^(0[1-9]|1[0-2])/[0-9]{2}$"));
        if (!form.match(value).hasMatch()) return strings().invalidExpirationDate();
        return std::nullopt;
    };
}

TXValidator::Validator securityCode()
{
    return digitsCheck(3, 4, &StringsBase::invalidSecurityCode);
}

TXValidator::Validator routingNumber()
{
    return digitsCheck(9, 9, &StringsBase::invalidRoutingNumber);
}

TXValidator::Validator accountNumber()
{
    return digitsCheck(4, 17, &StringsBase::invalidAccountNumber);
}

TextEditingValue DigitsOnlyFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                       const TextEditingValue& newValue) const
{
    // The whole new text is examined, so a paste is taken or refused as one: without a space in
    // extra_, "4111 1111" leaves the field as it was instead of losing its space.
    for (QChar c : newValue.text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digit && !extra_.contains(c)) return oldValue;
    }
    return newValue;
}

void markSensitive(TXTextField* field)
{
    QWidget* editor = field->editor();
    // Added to the hints already set, so that a digits hint given earlier, for example, survives.
    editor->setInputMethodHints(editor->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                | Qt::ImhNoAutoUppercase);
}

QString maskedCardNumber(const QString& number)
{
    return lastFour(number);
}

QString maskedAccountNumber(const QString& number)
{
    return lastFour(number);
}

QString maskedSecurityCode()
{
    return QStringLiteral("***");
}

}  // namespace PaymentFields
