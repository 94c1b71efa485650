/*
 * Lists the states of the payment-method section and gives each one its qualified name as text.
 */
#pragma once

#include <QString>

// What the payment-method section of the payment page shows.
enum class PaymentSectionStatus { UNSELECTED, STORED, NEW_CARD, NEW_ACH };

// "PaymentSectionStatus.NEW_CARD".
inline QString toString(PaymentSectionStatus status)
{
    switch (status) {
    case PaymentSectionStatus::UNSELECTED: return QStringLiteral("PaymentSectionStatus.UNSELECTED");
    case PaymentSectionStatus::STORED: return QStringLiteral("PaymentSectionStatus.STORED");
    case PaymentSectionStatus::NEW_CARD: return QStringLiteral("PaymentSectionStatus.NEW_CARD");
    case PaymentSectionStatus::NEW_ACH: return QStringLiteral("PaymentSectionStatus.NEW_ACH");
    }
    // Only a value cast from outside the four enumerators gets here, and it yields a null string.
    return {};
}
