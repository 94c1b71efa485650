#pragma once

#include <QString>

// What the payment screens fill in to pay an invoice or to add a card. It
// carries card numbers, security codes and bank account numbers: it is never
// stored, logged or printed, lives only while its screen is open, and wipes
// its texts when it goes.
struct InvoicePaymentModel {
    static constexpr int kNewCard = 1;
    static constexpr int kNewBankAccount = 2;
    static constexpr int kStoredMethod = 3;

    QString cardNumber;
    QString cardExpiration;
    int type = 0;  // kNewCard, kNewBankAccount or kStoredMethod
    QString cardFirstName;
    QString cardLastName;
    QString cardCvv;
    QString cardZipCode;
    QString achAccountType;  // "personal" or "bussines", as the screen gives it
    QString achFirstName;
    QString achLastName;
    QString achCompanyName;
    QString achRouteNumber;
    QString achAccountNumber;
    QString token;  // a stored method's reference
    QString invoiceId;
    bool persist = false;    // keep the new card or account as a stored method
    bool useAlways = false;  // use the method for the recurring billing
    // One payment attempt's own key: the service refuses a second request
    // with the same key. Sent last, and only when set.
    QString idempotencyKey;

    InvoicePaymentModel() = default;
    InvoicePaymentModel(const InvoicePaymentModel&) = default;
    InvoicePaymentModel& operator=(const InvoicePaymentModel&) = default;
    ~InvoicePaymentModel() { wipe(); }

    // Paying `invoiceId` with a new card (type 1).
    void newPaymentUsingNewCreditCard(const QString& number, const QString& cvv, const QString& expiration,
                                      const QString& firstName, const QString& lastName, const QString& zipCode,
                                      const QString& invoice, bool keep, bool always);
    // Paying `invoiceId` with a new bank account (type 2).
    void newPaymentUsingNewACH(const QString& accountType, const QString& firstName, const QString& lastName,
                               const QString& companyName, const QString& routeNumber, const QString& accountNumber,
                               const QString& invoice, bool keep, bool always);
    // Adding a card without paying: kept (persist true), type 1.
    void createNewCreditCard(const QString& number, const QString& cvv, const QString& expiration,
                             const QString& firstName, const QString& lastName, const QString& zipCode, bool always);

    // The request bodies (JSON text, keys in the service's order).
    QString newPaymentUsingNewCreditCardToJson() const;
    QString newPaymentUsingNewACHToJson() const;
    QString newPaymentUsingExistMethodToJson() const;
    QString newCreditCardToJson() const;

    // Overwrites and empties every text this model holds.
    void wipe();
    // Overwrites the characters of `text` where no other copy shares them,
    // then empties it.
    static void wipeText(QString& text);
};
