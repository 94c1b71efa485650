#pragma once

#include "domain/models/invoice_payment_model.h"
#include "domain/models/payment_method_model.h"
#include "ui/billing/new_payment/payment_section_status.h"

#include <QList>

#include <optional>

// The payment page's state: the stored methods offered, the payment being
// built (it always carries the invoice id) and which section is shown.
// One instance per page, changed in place and published again.
struct PaymentMethodUIModel {
    QList<PaymentMethodModel> paymentMethods;
    InvoicePaymentModel payment;
    PaymentSectionStatus status = PaymentSectionStatus::UNSELECTED;
    std::optional<PaymentMethodModel> selectedMethod;
    bool isPersonal = false;  // for NEW_ACH: a personal account
};
