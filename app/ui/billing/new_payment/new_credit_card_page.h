#pragma once

#include "domain/models/invoice_payment_model.h"
#include "ui/billing/new_payment/card_form_values.h"
#include "ui/billing/new_payment/payment_form_footer.h"

#include <QWidget>

#include <optional>

class BillingCheckRow;
class CardFieldsForm;
class TXButton;
class TXText;

// The card form of the payment page: a new card, or the card being paid
// with to edit. NEXT closes it with the entered values (CardFormValues) once
// every field passes; Cancel closes it with the text "CANCEL"; closing the
// sheet otherwise gives nothing. The fields are emptied when it goes.
class NewCreditCardPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCancel = QStringLiteral("CANCEL");

    explicit NewCreditCardPage(std::optional<InvoicePaymentModel> payment = std::nullopt, QWidget* parent = nullptr);

    CardFormValues values() const;
    CardFieldsForm* form() const { return form_; }
    BillingCheckRow* persistRow() const { return footer_.persist; }
    BillingCheckRow* useAlwaysRow() const { return footer_.useAlways; }
    TXButton* cancelButton() const { return footer_.cancel; }
    TXButton* nextButton() const { return footer_.next; }

    void pressNext();
    void pressCancel();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();

    CardFieldsForm* form_ = nullptr;
    TXText* title_ = nullptr;
    PaymentFormFooter footer_;
};
