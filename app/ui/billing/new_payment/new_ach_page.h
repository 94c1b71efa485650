#pragma once

#include "domain/models/invoice_payment_model.h"
#include "ui/billing/new_payment/card_form_values.h"
#include "ui/billing/new_payment/payment_form_footer.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class BillingCheckRow;
class TextEditingController;
class TXButton;
class TXText;
class TXTextField;

// One choice of the account type: a circle (a check-mark circle when
// chosen) and its label.
class AccountTypeOption : public QAbstractButton {
    Q_OBJECT
public:
    AccountTypeOption(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The bank-account (ACH) form of the payment page: a personal account (first
// and last name) or a business one (company name), the routing and account
// numbers and the two options. NEXT closes it with AchFormValues once every
// shown field passes; Cancel with the text "CANCEL"; closing the sheet
// otherwise gives nothing. The fields are emptied when it goes.
class NewACHPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCancel = QStringLiteral("CANCEL");

    explicit NewACHPage(std::optional<InvoicePaymentModel> payment = std::nullopt, QWidget* parent = nullptr);
    ~NewACHPage() override;

    bool isPersonal() const { return isPersonal_; }
    // Either option flips the account type (the chosen one chooses the other).
    void toggleAccountType();
    AchFormValues values() const;

    AccountTypeOption* personalOption() const { return personal_; }
    AccountTypeOption* businessOption() const { return business_; }
    TXTextField* firstNameField() const { return firstName_; }
    TXTextField* lastNameField() const { return lastName_; }
    TXTextField* companyField() const { return company_; }
    TXTextField* routingField() const { return routing_; }
    TXTextField* accountField() const { return account_; }
    TextEditingController* firstName() const { return firstNameText_; }
    TextEditingController* lastName() const { return lastNameText_; }
    TextEditingController* companyName() const { return companyText_; }
    TextEditingController* routingNumber() const { return routingText_; }
    TextEditingController* accountNumber() const { return accountText_; }
    BillingCheckRow* persistRow() const { return footer_.persist; }
    BillingCheckRow* useAlwaysRow() const { return footer_.useAlways; }
    TXButton* nextButton() const { return footer_.next; }

    void pressNext();
    void pressCancel();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showAccountType();
    void retext();

    bool isPersonal_ = true;
    TextEditingController* firstNameText_;
    TextEditingController* lastNameText_;
    TextEditingController* companyText_;
    TextEditingController* routingText_;
    TextEditingController* accountText_;
    TXText* title_ = nullptr;
    TXText* accountTypeLabel_ = nullptr;
    AccountTypeOption* personal_ = nullptr;
    AccountTypeOption* business_ = nullptr;
    TXTextField* firstName_ = nullptr;
    TXTextField* lastName_ = nullptr;
    TXTextField* company_ = nullptr;
    TXTextField* routing_ = nullptr;
    TXTextField* account_ = nullptr;
    PaymentFormFooter footer_;
};
