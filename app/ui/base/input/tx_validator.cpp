#include "ui/base/input/tx_validator.h"

#include "res/strings/custom_localizations_delegate.h"

#include <QRegularExpression>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

std::optional<QString> requiredCheck(const QString& value)
{
    if (value.isEmpty()) return strings().requiredField();
    return std::nullopt;
}

} // namespace

bool TXValidator::isEmail(const QString& value)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(([^<>()[\]\\.,;:\s@\"]+(\.[^<>()[\]\\.,;:\s@\"]+)*)|(\".+\"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(value);
    // "$" also matches before a final line break; the whole value must match.
    return match.hasMatch() && match.capturedLength(0) == value.size();
}

bool TXValidator::parsesAsInteger(const QString& value)
{
    const QString text = value.trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    bool hex = false;
    if (i + 1 < text.size() && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        const bool hexLetter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(hex && hexLetter)) return false;
    }
    return true;
}

TXValidator::Validator TXValidator::required()
{
    return requiredCheck;
}

TXValidator::Validator TXValidator::password()
{
    return requiredCheck;
}

TXValidator::Validator TXValidator::email()
{
    return [](const QString& value) -> std::optional<QString> {
        if (value.isEmpty()) return strings().requiredField();
        if (!isEmail(value)) return strings().notValidEmail();
        return std::nullopt;
    };
}

TXValidator::Validator TXValidator::emailNotRequired()
{
    return [](const QString& value) -> std::optional<QString> {
        if (value.isEmpty() || isEmail(value)) return std::nullopt;
        return strings().notValidEmail();
    };
}

TXValidator::Validator TXValidator::requiredPhone()
{
    return [](const QString& value) -> std::optional<QString> {
        if (value.isEmpty()) return strings().requiredField();
        QString digits = value;
        digits.remove(QLatin1Char('-')).remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(' '));
        if (digits.size() != 10) return strings().invalidPhoneNumber();
        return std::nullopt;
    };
}

TXValidator::Validator TXValidator::requiredDropdown(const QString& message)
{
    return [message](const QString& value) -> std::optional<QString> {
        if (!value.isEmpty()) return std::nullopt;
        return message.isEmpty() ? strings().requiredField() : message;
    };
}

TXValidator::Validator TXValidator::validateTwoFactorAuthCode()
{
    return [](const QString& value) -> std::optional<QString> {
        if (value.isEmpty()) return strings().requiredField();
        if (value.size() != 6 || !parsesAsInteger(value)) return strings().notValidTwoFactorCode();
        return std::nullopt;
    };
}
