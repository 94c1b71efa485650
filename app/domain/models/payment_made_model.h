/*
 * Holds one payment transaction together with its invoice and payment method, both kept by value.
 * The status starts at NONE and is set from a numeric id through setPaymentMadeStatus, while
 * toString gives its text form.
 */
#pragma once

#include "domain/models/invoice_model.h"
#include "domain/models/payment_method_model.h"

#include <QString>

enum class PaymentMadeStatus { NONE, SUCCESSFUL, REJECTED, PENDING, CANCELED };

// "PaymentMadeStatus.SUCCESSFUL".
inline QString toString(PaymentMadeStatus status)
{
    switch (status) {
    case PaymentMadeStatus::NONE: return QStringLiteral("PaymentMadeStatus.NONE");
    case PaymentMadeStatus::SUCCESSFUL: return QStringLiteral("PaymentMadeStatus.SUCCESSFUL");
    case PaymentMadeStatus::REJECTED: return QStringLiteral("PaymentMadeStatus.REJECTED");
    case PaymentMadeStatus::PENDING: return QStringLiteral("PaymentMadeStatus.PENDING");
    case PaymentMadeStatus::CANCELED: return QStringLiteral("PaymentMadeStatus.CANCELED");
    }
    return {};
}

// One payment transaction on an invoice.
struct PaymentMadeModel {
    QString id;
    QString number;  // the text form of whatever the service sends
    double amount = 0.0;
    PaymentMadeStatus status = PaymentMadeStatus::NONE;
    InvoiceModel invoice;
    PaymentMethodModel payment_method;

    // 1 successful, 2 rejected, 3 pending, 4 canceled; any other id leaves
    // the status as it is.
    void setPaymentMadeStatus(int id)
    {
        // The ids match the enumerators' positions (3 gives PENDING), yet each is mapped by hand,
        // so reordering the enum cannot change their meaning. Id 0 or 9 on a new object leaves
        // NONE.
        switch (id) {
        case 1: status = PaymentMadeStatus::SUCCESSFUL; break;
        case 2: status = PaymentMadeStatus::REJECTED; break;
        case 3: status = PaymentMadeStatus::PENDING; break;
        case 4: status = PaymentMadeStatus::CANCELED; break;
        default: break;
        }
    }

    // Compares the nested invoice and method too; amount is compared as an exact double.
    bool operator==(const PaymentMadeModel&) const = default;
};
