#include "data/converters/billing_converter.h"

#include "data/converters/json_fields.h"
#include "domain/exceptions/type_error.h"

#include <QDateTime>

#include <cmath>

namespace {

std::optional<QDateTime> optionalDate(const QJsonObject& json, const QString& key)
{
    const std::optional<QString> text = JsonFields::optionalText(json, key);
    if (!text) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid()) throw TypeError(QStringLiteral("\"%1\" is not a date-time").arg(key));
    return parsed.toLocalTime();
}

// The "id" integer of a status object.
int statusId(const QJsonObject& json, const QString& what)
{
    const QJsonObject status = JsonFields::object(json.value(QStringLiteral("status")), what);
    return JsonFields::requiredInt(status, QStringLiteral("id"));
}

} // namespace

double BillingConverter::amountFromText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

InvoiceModel BillingConverter::invoiceModelFromJson(const QJsonObject& json)
{
    InvoiceModel invoice;
    invoice.id = JsonFields::requiredText(json, QStringLiteral("id"));
    invoice.number = JsonFields::requiredText(json, QStringLiteral("number"));
    const QDateTime now = QDateTime::currentDateTime();
    invoice.date_created = optionalDate(json, QStringLiteral("date_created")).value_or(now);
    invoice.date_due = optionalDate(json, QStringLiteral("date_due")).value_or(now);
    invoice.date_paid = optionalDate(json, QStringLiteral("date_paid"));
    invoice.total = amountFromText(JsonFields::requiredText(json, QStringLiteral("total")));
    invoice.setStatus(statusId(json, QStringLiteral("the invoice's \"status\"")));
    return invoice;
}

PaymentMadeModel BillingConverter::paymentMadeFromJson(const QJsonObject& json)
{
    PaymentMadeModel payment;
    payment.id = JsonFields::requiredText(json, QStringLiteral("id"));
    const QJsonValue number = json.value(QStringLiteral("number"));
    if (number.isUndefined() || number.isNull()) throw TypeError(QStringLiteral("\"number\" is missing"));
    payment.number = JsonFields::textForm(number, QStringLiteral("\"number\""));
    payment.invoice = invoiceModelFromJson(
        JsonFields::object(json.value(QStringLiteral("invoice")), QStringLiteral("\"invoice\"")));
    payment.amount = amountFromText(JsonFields::requiredText(json, QStringLiteral("amount")));
    payment.payment_method = paymentMethodModelFromJson(
        JsonFields::object(json.value(QStringLiteral("payment_method")), QStringLiteral("\"payment_method\"")));
    payment.setPaymentMadeStatus(statusId(json, QStringLiteral("the payment's \"status\"")));
    return payment;
}

PaymentMethodModel BillingConverter::paymentMethodModelFromJson(const QJsonObject& json,
                                                                const std::optional<QString>& recurrentId)
{
    PaymentMethodModel method;
    method.id = JsonFields::requiredText(json, QStringLiteral("id"));
    method.first_name = JsonFields::requiredText(json, QStringLiteral("first_name"));
    method.last_digits = JsonFields::requiredText(json, QStringLiteral("last_digits"));
    const QString description = JsonFields::requiredText(json, QStringLiteral("card_description"));
    method.enable = JsonFields::requiredBool(json, QStringLiteral("enable"));
    method.token = JsonFields::optionalText(json, QStringLiteral("token"));
    method.last_name = JsonFields::optionalText(json, QStringLiteral("last_name")).value_or(QString());
    method.isRecurrent = recurrentId.has_value() && *recurrentId == method.id;
    method.setPaymentMethodCreditCardType(description);
    method.setPaymentMethodType(description);
    return method;
}
