#pragma once

#include <QString>

#include <optional>

enum class PaymentMethodType { NONE, CREDIT_CARD, ACH, AMERICAN_EXPRESS };
enum class CreditCardType { VISA, MASTERCARD };

// "PaymentMethodType.ACH".
inline QString toString(PaymentMethodType type)
{
    switch (type) {
    case PaymentMethodType::NONE: return QStringLiteral("PaymentMethodType.NONE");
    case PaymentMethodType::CREDIT_CARD: return QStringLiteral("PaymentMethodType.CREDIT_CARD");
    case PaymentMethodType::ACH: return QStringLiteral("PaymentMethodType.ACH");
    case PaymentMethodType::AMERICAN_EXPRESS: return QStringLiteral("PaymentMethodType.AMERICAN_EXPRESS");
    }
    return {};
}

// "CreditCardType.VISA".
inline QString toString(CreditCardType type)
{
    switch (type) {
    case CreditCardType::VISA: return QStringLiteral("CreditCardType.VISA");
    case CreditCardType::MASTERCARD: return QStringLiteral("CreditCardType.MASTERCARD");
    }
    return {};
}

// One stored payment method (card or bank account). Holds only what the
// service shows of it: the last digits, never the number.
struct PaymentMethodModel {
    QString id;
    PaymentMethodType type = PaymentMethodType::NONE;
    std::optional<CreditCardType> creditCardType;  // the brand, from the description only
    QString last_digits;                           // "****" for a bank account
    QString first_name;
    QString last_name;  // "" when the service sends none
    bool isRecurrent = false;  // pays the company's recurring billing
    bool enable = false;
    std::optional<QString> token;  // reference of the stored method, to pay with it

    // Exactly "VISA" or "MC"; anything else leaves the brand as it is.
    void setPaymentMethodCreditCardType(const QString& description)
    {
        if (description == QLatin1String("VISA")) creditCardType = CreditCardType::VISA;
        else if (description == QLatin1String("MC")) creditCardType = CreditCardType::MASTERCARD;
    }
    // On the upper-cased description: "AMEX", "ACH" (the digits become
    // "****"), anything else a card.
    void setPaymentMethodType(const QString& description)
    {
        const QString upper = description.toUpper();
        if (upper == QLatin1String("AMEX")) {
            type = PaymentMethodType::AMERICAN_EXPRESS;
        } else if (upper == QLatin1String("ACH")) {
            type = PaymentMethodType::ACH;
            last_digits = QStringLiteral("****");
        } else {
            type = PaymentMethodType::CREDIT_CARD;
        }
    }

    bool operator==(const PaymentMethodModel&) const = default;
};
