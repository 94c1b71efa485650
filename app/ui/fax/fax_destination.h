#pragma once

#include "ui/base/input/tx_validator.h"

#include <QString>

#include <optional>

// The recipient number of a fax: a US number of exactly ten digits, typed
// with or without the separators "-", "(", ")" and spaces; anything else is
// refused by the field before sending. Sent as "1" and the ten digits.
namespace FaxDestination {

// The input mask of the recipient field.
inline const QString kMask = QStringLiteral("000-000-0000");
inline const QString kSeparator = QStringLiteral("-");

// "1" and the ten digits of `typed`, or nothing when it is not such a number.
std::optional<QString> fromField(const QString& typed);
// Empty: the required-field text; not ten digits with separators only: the
// invalid-number text.
TXValidator::Validator validator();
// The field's text for a stored destination: an 11-digit number starting
// with 1, or a 10-digit one, as "000-000-0000"; anything else unchanged.
QString prefill(const QString& stored);

}  // namespace FaxDestination
