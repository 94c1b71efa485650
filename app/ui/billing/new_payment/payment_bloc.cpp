/*
 * Keeps one payment model and changes it in place: choosing a method replaces the payment, sets
 * the matching status and publishes the model again. loadPaymentMethodInfo() has to run first,
 * because it stores the invoice id that the later payments are built with. makePayment() hands the
 * payment to the repository and reports through the done, error and loading streams, while
 * sending_ and paid_ bar a second submission.
 */
#include "ui/billing/new_payment/payment_bloc.h"

#include "res/strings/custom_localizations_delegate.h"

PaymentBloC::PaymentBloC(std::shared_ptr<Logger> logger, std::shared_ptr<BillingRepository> repository)
    : logger_(std::move(logger)), repository_(std::move(repository))
{
}

void PaymentBloC::publish()
{
    // Listeners get the address of model_, not a snapshot: they read whatever it holds at that
    // moment and must not use the pointer after this object is gone.
    sinkAdd(section_, &model_);
}

void PaymentBloC::blankPayment()
{
    // Wiped before the assignment, which would otherwise just let go of the old card or account
    // data.
    model_.payment.wipe();
    model_.payment = InvoicePaymentModel();
    model_.payment.type = InvoicePaymentModel::kNewCard;
    model_.payment.invoiceId = invoiceId_;
}

void PaymentBloC::loadPaymentMethodInfo(const QString& invoiceId)
{
    try {
        invoiceId_ = invoiceId;
        // If this throws, nothing is published and the old payment stays, though invoiceId_ has
        // already changed.
        model_.paymentMethods = repository_->paymentMethods();
        blankPayment();
        model_.status = PaymentSectionStatus::UNSELECTED;
        model_.selectedMethod.reset();
        model_.isPersonal = false;
        publish();
    } catch (...) {
        const AppError error = AppError::current();
        logger_->error(error.describe());
        onError(error);
    }
}

void PaymentBloC::selectExistPaymentMethod(const PaymentMethodModel& method)
{
    model_.payment.wipe();
    model_.payment = InvoicePaymentModel();
    model_.payment.type = InvoicePaymentModel::kStoredMethod;
    model_.payment.invoiceId = invoiceId_;
    model_.payment.token = method.token.value_or(QString());
    model_.payment.persist = false;
    model_.payment.useAlways = method.isRecurrent;
    model_.status = PaymentSectionStatus::STORED;
    model_.selectedMethod = method;
    publish();
}

void PaymentBloC::useOtherPaymentMethod()
{
    blankPayment();
    model_.selectedMethod.reset();
    model_.status = PaymentSectionStatus::UNSELECTED;
    publish();
}

void PaymentBloC::setNewCreditCard(const CardFormValues& card)
{
    model_.payment.wipe();
    model_.payment = InvoicePaymentModel();
    model_.payment.newPaymentUsingNewCreditCard(card.cardNumber, card.cardCvv, card.cardExpiration,
                                                card.cardFirstName, card.cardLastName, card.cardZipCode, invoiceId_,
                                                card.persist, card.useAlways);
    model_.status = PaymentSectionStatus::NEW_CARD;
    publish();
}

void PaymentBloC::setNewACH(const AchFormValues& account)
{
    model_.payment.wipe();
    model_.payment = InvoicePaymentModel();
    model_.payment.newPaymentUsingNewACH(account.achAccountType, account.achFirstName, account.achLastName,
                                         account.achCompanyName, account.achRouteNumber, account.achAccountNumber,
                                         invoiceId_, account.persist, account.useAlways);
    model_.status = PaymentSectionStatus::NEW_ACH;
    model_.isPersonal = account.isPersonal;
    publish();
}

bool PaymentBloC::mayHavePaid() const
{
    // paid_ covers a payment accepted on this page; the repository answers for one whose outcome
    // is still open, so both are asked.
    return paid_ || repository_->paymentPending(invoiceId_);
}

bool PaymentBloC::canSubmit() const
{
    return !sending_ && !mayHavePaid();
}

bool PaymentBloC::validateSubmitData()
{
    if (model_.status != PaymentSectionStatus::UNSELECTED) return true;
    onError(CustomLocalizationsDelegate::stringsBase->paymentMethodRequired());
    return false;
}

void PaymentBloC::makePayment()
{
    if (!canSubmit()) return;
    // Raised before the call, so that an answer arriving during the call can lower it again.
    sending_ = true;
    setIsLoading(true);
    std::weak_ptr<char> alive = alive_;
    try {
        repository_->makePayment(model_.payment, [this, alive](Result<bool> answer) {
            // The callback holds a plain this, so no member may be touched until this check has
            // shown that dispose() has not run.
            if (!alive.lock()) return;
            sending_ = false;
            if (answer.isError()) {
                onError(answer.getError());
            } else {
                // Set before publishing, because the page asks canSubmit() as soon as it hears the
                // answer. An answer of false leaves paid_ alone, so another try stays possible
                // unless the repository reports one pending.
                if (answer.value()) paid_ = true;
                sinkAdd(done_, answer.value());
            }
            // Comes last: a page waiting to close does so on this event, after the answer or the
            // error has gone out.
            setIsLoading(false);
        });
    } catch (...) {
        const AppError error = AppError::current();
        sending_ = false;
        logger_->error(error.describe());
        onError(error);
        setIsLoading(false);
    }
}

void PaymentBloC::dispose()
{
    alive_.reset();
    model_.payment.wipe();
    model_.selectedMethod.reset();
    model_.paymentMethods.clear();
    section_.close();
    done_.close();
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
}
