#pragma once

#include "domain/models/invoice_model.h"
#include "domain/models/payment_made_model.h"
#include "domain/models/payment_method_model.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Reads the service's billing forms. Holds no state. A missing required
// member or a member of the wrong kind throws TypeError naming the member.
class BillingConverter {
public:
    // "date_created" and "date_due" absent or null: the time of reading.
    // "total" a text; one that is not a number reads as 0.
    static InvoiceModel invoiceModelFromJson(const QJsonObject& json);
    static PaymentMadeModel paymentMadeFromJson(const QJsonObject& json);
    // `recurrentId`: the id of the method that pays the recurring billing.
    static PaymentMethodModel paymentMethodModelFromJson(const QJsonObject& json,
                                                         const std::optional<QString>& recurrentId = std::nullopt);

    // An amount sent as decimal text; 0 when it is not a finite number.
    static double amountFromText(const QString& text);
};
