#pragma once

#include <QString>

#include <functional>
#include <optional>

// Form validators. Each operation returns a validator: it takes the field's
// value as text and answers nothing when the value is valid, else the
// message to show, read from the current strings table when it runs.
class TXValidator {
public:
    using Validator = std::function<std::optional<QString>(const QString& value)>;

    static Validator required();
    static Validator password();
    static Validator email();
    static Validator emailNotRequired();
    static Validator requiredPhone();
    // A chosen, non-empty value; `message` replaces the required-field text
    // unless it is empty.
    static Validator requiredDropdown(const QString& message);
    static Validator validateTwoFactorAuthCode();

    // Whether the whole value is an e-mail address.
    static bool isEmail(const QString& value);
    // The platform's standard integer parse: optional surrounding white
    // space, an optional sign, then decimal digits or "0x" and hex digits.
    static bool parsesAsInteger(const QString& value);
};
