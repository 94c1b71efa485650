/*
 * Turns what is typed in the recipient field into the number to send, and a stored number back
 * into field text; the validator calls fromField, so the field accepts exactly what can be sent.
 */
#include "ui/fax/fax_destination.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "utils/app_utils.h"

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(' ');
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

// "(555) 123-4567" gives "15551234567". Typing that result back is refused, as it already has
// eleven digits.
std::optional<QString> FaxDestination::fromField(const QString& typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (isAsciiDigit(c)) digits.append(c);
        else if (!isSeparator(c)) return std::nullopt;
    }
    if (digits.size() != 10) return std::nullopt;
    return QStringLiteral("1") + digits;
}

TXValidator::Validator FaxDestination::validator()
{
    return [](const QString& value) -> std::optional<QString> {
        const auto& s = *CustomLocalizationsDelegate::stringsBase;
        if (value.isEmpty()) return s.requiredField();
        // Tested after the empty case, which fromField would also refuse, so an empty field gets
        // its own message.
        if (!fromField(value)) return s.invalidPhoneNumber();
        return std::nullopt;
    };
}

QString FaxDestination::prefill(const QString& stored)
{
    QString shown = AppUtils::showPhoneNumberInFormat(stored);
    // An unchanged text means the formatter did not recognise the number.
    if (shown == stored) return stored;
    shown.remove(QLatin1Char('('));
    shown.replace(QLatin1Char(')'), QLatin1Char('-'));
    shown.remove(QLatin1Char(' '));
    return shown;
}
