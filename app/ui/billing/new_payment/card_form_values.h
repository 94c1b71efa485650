#pragma once

#include <QString>

// What the card form and the bank-account form hand back to the payment
// page. It carries card and account numbers: never logged or stored, and
// wiped when it goes.
struct CardFormValues {
    QString cardNumber;
    QString cardCvv;
    QString cardExpiration;  // "MM/YY"
    QString cardFirstName;
    QString cardLastName;
    QString cardZipCode;
    bool persist = false;
    bool useAlways = false;

    CardFormValues() = default;
    CardFormValues(const CardFormValues&) = default;
    CardFormValues& operator=(const CardFormValues&) = default;
    ~CardFormValues() { wipe(); }
    void wipe();
};

struct AchFormValues {
    QString achAccountType;  // "personal" or "bussines"
    QString achFirstName;
    QString achLastName;
    QString achCompanyName;  // empty for a personal account
    QString achRouteNumber;
    QString achAccountNumber;
    bool isPersonal = true;
    bool persist = false;
    bool useAlways = false;

    AchFormValues() = default;
    AchFormValues(const AchFormValues&) = default;
    AchFormValues& operator=(const AchFormValues&) = default;
    ~AchFormValues() { wipe(); }
    void wipe();
};

#include <QMetaType>
Q_DECLARE_METATYPE(CardFormValues)
Q_DECLARE_METATYPE(AchFormValues)
