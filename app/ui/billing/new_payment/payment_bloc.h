#pragma once

#include "domain/repository/billing_repository.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/billing/new_payment/card_form_values.h"
#include "ui/billing/new_payment/payment_method_ui_model.h"
#include "utils/logger.h"

#include <memory>

// The payment page's controller: builds the payment of one invoice with a
// stored method, a new card or a new bank account, and submits it.
//
// - A payment is submitted at most once at a time, and never again once the
//   service accepted one or its outcome is unknown (a time-out, a cut
//   connection): a second tap can never pay twice.
// - The payment data lives in the model only; dispose() wipes it.
class PaymentBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    PaymentBloC(std::shared_ptr<Logger> logger, std::shared_ptr<BillingRepository> repository);

    BehaviorSubject<const PaymentMethodUIModel*>& paymentSectionStream() { return section_; }
    BehaviorSubject<bool>& paymentDoneStream() { return done_; }
    const PaymentMethodUIModel& model() const { return model_; }

    // A blank payment (a new card, nothing filled) for the invoice and the
    // stored methods the repository holds; no request.
    void loadPaymentMethodInfo(const QString& invoiceId);
    void selectExistPaymentMethod(const PaymentMethodModel& method);
    void useOtherPaymentMethod();
    void setNewCreditCard(const CardFormValues& card);
    void setNewACH(const AchFormValues& account);
    // False (and the required-method message) while nothing is chosen.
    bool validateSubmitData();
    void makePayment();

    // Whether a payment of this page is on its way: sent, not yet answered.
    bool sending() const { return sending_; }
    // Whether the service accepted a payment of this page.
    bool paid() const { return paid_; }
    // Whether a payment of the invoice may have been made: accepted, or sent
    // without a known outcome and not settled by a list since.
    bool mayHavePaid() const;
    // Whether Confirm may submit now: nothing is being sent, nothing was
    // paid yet and no payment of the invoice is pending.
    bool canSubmit() const;

    void dispose() override;

private:
    void publish();
    void blankPayment();

    std::shared_ptr<Logger> logger_;
    std::shared_ptr<BillingRepository> repository_;
    PaymentMethodUIModel model_;
    QString invoiceId_;
    bool sending_ = false;
    bool paid_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    BehaviorSubject<const PaymentMethodUIModel*> section_;
    BehaviorSubject<bool> done_;
};
