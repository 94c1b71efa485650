#pragma once

#include "domain/models/invoice_payment_model.h"

#include <functional>

class BillingCheckRow;
class QVBoxLayout;
class QWidget;
class TXButton;

// The end of the card and bank-account forms, laid into the form's column:
// the options to keep the method and to use it for the recurring billing,
// then Cancel and NEXT.
struct PaymentFormFooter {
    BillingCheckRow* persist = nullptr;
    BillingCheckRow* useAlways = nullptr;
    TXButton* cancel = nullptr;
    TXButton* next = nullptr;

    // Adds the rows and the buttons to `column`, whose widgets live in `body`.
    static PaymentFormFooter add(QVBoxLayout* column, QWidget* body, std::function<void()> pressCancel,
                                 std::function<void()> pressNext);
    // The two options as `payment` has them.
    void prefill(const InvoicePaymentModel& payment) const;
    // The buttons' texts in the current language (the rows follow it themselves).
    void retext() const;
};
