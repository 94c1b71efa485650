#include "domain/models/invoice_payment_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <initializer_list>
#include <utility>

namespace {

// A JSON object whose members keep the given order.
QString orderedObject(std::initializer_list<std::pair<const char*, QJsonValue>> members, const QString& key = {})
{
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first) out += QLatin1Char(',');
        first = false;
        // One-element arrays give the escaped forms; the brackets are dropped.
        const QByteArray k = QJsonDocument(QJsonArray{QString::fromLatin1(key)}).toJson(QJsonDocument::Compact);
        const QByteArray v = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        out += QString::fromUtf8(k.mid(1, k.size() - 2)) + QLatin1Char(':') + QString::fromUtf8(v.mid(1, v.size() - 2));
    }
    if (!key.isEmpty()) {
        const QByteArray v = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact);
        out += QStringLiteral(",\"idempotencyKey\":") + QString::fromUtf8(v.mid(1, v.size() - 2));
    }
    return out + QLatin1Char('}');
}

} // namespace

void InvoicePaymentModel::newPaymentUsingNewCreditCard(const QString& number, const QString& cvv,
                                                       const QString& expiration, const QString& firstName,
                                                       const QString& lastName, const QString& zipCode,
                                                       const QString& invoice, bool keep, bool always)
{
    cardNumber = number;
    cardExpiration = expiration;
    cardFirstName = firstName;
    cardLastName = lastName;
    cardCvv = cvv;
    cardZipCode = zipCode;
    invoiceId = invoice;
    persist = keep;
    useAlways = always;
    type = kNewCard;
}

void InvoicePaymentModel::newPaymentUsingNewACH(const QString& accountType, const QString& firstName,
                                                const QString& lastName, const QString& companyName,
                                                const QString& routeNumber, const QString& accountNumber,
                                                const QString& invoice, bool keep, bool always)
{
    achAccountType = accountType;
    achFirstName = firstName;
    achLastName = lastName;
    achCompanyName = companyName;
    achRouteNumber = routeNumber;
    achAccountNumber = accountNumber;
    invoiceId = invoice;
    persist = keep;
    useAlways = always;
    type = kNewBankAccount;
}

void InvoicePaymentModel::createNewCreditCard(const QString& number, const QString& cvv, const QString& expiration,
                                              const QString& firstName, const QString& lastName,
                                              const QString& zipCode, bool always)
{
    cardNumber = number;
    cardExpiration = expiration;
    cardFirstName = firstName;
    cardLastName = lastName;
    cardCvv = cvv;
    cardZipCode = zipCode;
    useAlways = always;
    persist = true;
    type = kNewCard;
}

QString InvoicePaymentModel::newPaymentUsingNewCreditCardToJson() const
{
    return orderedObject({{"invoiceId", invoiceId},
                          {"cardNumber", cardNumber},
                          {"cardCvv", cardCvv},
                          {"cardExpiration", cardExpiration},
                          {"cardFirstName", cardFirstName},
                          {"cardLastName", cardLastName},
                          {"persist", persist},
                          {"useAlways", useAlways},
                          {"type", type},
                          {"cardZipCode", cardZipCode}},
                         idempotencyKey);
}

QString InvoicePaymentModel::newPaymentUsingNewACHToJson() const
{
    return orderedObject({{"invoiceId", invoiceId},
                          {"achAccountType", achAccountType},
                          {"achFirstName", achFirstName},
                          {"achLastName", achLastName},
                          {"achCompanyName", achCompanyName},
                          {"achRouteNumber", achRouteNumber},
                          {"achAccountNumber", achAccountNumber},
                          {"persist", persist},
                          {"useAlways", useAlways},
                          {"type", type}},
                         idempotencyKey);
}

QString InvoicePaymentModel::newPaymentUsingExistMethodToJson() const
{
    return orderedObject({{"invoiceId", invoiceId},
                          {"token", token},
                          {"persist", persist},
                          {"useAlways", useAlways},
                          {"type", type}},
                         idempotencyKey);
}

QString InvoicePaymentModel::newCreditCardToJson() const
{
    return orderedObject({{"cardNumber", cardNumber},
                          {"cardCvv", cardCvv},
                          {"cardExpiration", cardExpiration},
                          {"cardFirstName", cardFirstName},
                          {"cardLastName", cardLastName},
                          {"useAlways", useAlways},
                          {"persist", persist},
                          {"invoiceId", QString()},
                          {"type", type},
                          {"cardZipCode", cardZipCode}});
}

void InvoicePaymentModel::wipeText(QString& text)
{
    // fill() on a shared text would copy it first and leave the shared
    // characters as they were: only an unshared text is overwritten.
    if (text.isDetached()) text.fill(QChar(u'\0'));
    text.clear();
}

void InvoicePaymentModel::wipe()
{
    for (QString* text : {&cardNumber, &cardExpiration, &cardFirstName, &cardLastName, &cardCvv, &cardZipCode,
                          &achAccountType, &achFirstName, &achLastName, &achCompanyName, &achRouteNumber,
                          &achAccountNumber, &token, &invoiceId, &idempotencyKey}) {
        wipeText(*text);
    }
}
